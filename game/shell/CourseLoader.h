#pragma once
// The course catalogue, the resource archives, and loading one course on a
// loader thread while the main thread shows the pulsing loading picture.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht.h>

#include "settings/SettingsFile.h"

namespace kelvane {

class CheckedMeshLoader;
class CourseModules;
class EngineContext;
class GameWindow;
class LoaderGlContext;
class LoadingOverlay;
class LoadingScreen;

class CourseLoader {
public:
    // Builds into `engine`'s scene; `quit` (the game's quit flag) stops a
    // load at its next step; both outlive the loader. `readCourse` reads a
    // course's settings file, the first time that course is loaded; the
    // loader keeps each for the run.
    CourseLoader(EngineContext& engine, const std::atomic<bool>& quit, SettingsFile::Reader readCourse);
    ~CourseLoader();

    // Lists levels/*.cfg (sorted, so an index means the same course everywhere).
    void buildCatalogue(const std::string& levelsDir = "levels");
    const std::vector<std::string>& catalogue() const { return catalogue_; }
    // Mounts resources/*.kva as ZIP archives.
    void addResourceArchives(const std::string& dir = "resources");

    // With the OpenGL driver: the loader thread's shared context.
    void createLoaderContext();

    // Blocks until the course is built (or the quit flag stops it). False
    // when its scene could not be loaded: the course is then logged and
    // left out of every later pick.
    bool loadCourse(int index);
    // The catalogue entry a course index stands for: index modulo the
    // catalogue's size, or, when that course failed, one of those left
    // (by the same index); -1 when none is left.
    int pickEntry(int index) const;
    bool isLoading() const { return loading_; }
    void setSmallLoadingPicture(bool small) { smallPicture_ = small; }
    bool smallLoadingPicture() const { return smallPicture_; }

    // After the scene file, the loader thread runs each module's build in
    // order, between quit checks; after the thread, each module's afterLoad.
    void setModules(const CourseModules* modules) { modules_ = modules; }
    SettingsFile* currentCourseSettings() const { return course_; }
    // Drawn under the small loading picture (the results after a round).
    void setLoadingOverlay(LoadingOverlay* overlay) { overlay_ = overlay; }
    // The meshes it refuses while a course is read fail that course.
    void setMeshCheck(CheckedMeshLoader* check) { meshCheck_ = check; }
    // The placed window's events (a key passed on to the engine, the close
    // box) are read during a load too.
    void setWindow(GameWindow* window) { window_ = window; }

    // Runs on the loader thread.
    void buildCourse();
    void noteFailure(std::size_t entry);

private:
    void runLoadingScreen(LoadingScreen& screen);
    SettingsFile& courseSettings(const std::string& name);

    EngineContext& engine_;
    const std::atomic<bool>& quit_;
    std::vector<std::string> catalogue_;
    std::vector<bool> failed_;  // per catalogue entry, for the rest of the run
    bool sceneFailed_ = false;  // of the load under way; the loader thread's until joined
    std::atomic<bool> loading_{false};
    bool smallPicture_ = false;
    SettingsFile::Reader readCourse_;
    std::map<std::string, std::unique_ptr<SettingsFile>> courseFiles_;  // by file name, each read once
    SettingsFile* course_ = nullptr;  // of the load under way or the last one
    irr::u32 startMs_ = 0;
    std::unique_ptr<LoaderGlContext> glContext_;
    bool useGlContext_ = false;
    const CourseModules* modules_ = nullptr;
    CheckedMeshLoader* meshCheck_ = nullptr;
    LoadingOverlay* overlay_ = nullptr;
    GameWindow* window_ = nullptr;
};

} // namespace kelvane
