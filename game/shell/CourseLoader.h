#pragma once
// The course catalogue, the resource archives, and loading one course on a
// loader thread while the main thread shows the pulsing loading picture.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht.h>

namespace kelvane {

class CourseModules;
class LoaderGlContext;
class LoadingScreen;
class SettingsFile;

class CourseLoader {
public:
    CourseLoader();
    ~CourseLoader();

    // Lists levels/*.cfg (sorted, so an index means the same course everywhere).
    void buildCatalogue(const std::string& levelsDir = "levels");
    const std::vector<std::string>& catalogue() const { return catalogue_; }
    // Mounts resources/*.kva as ZIP archives.
    void addResourceArchives(const std::string& dir = "resources");

    // With the OpenGL driver: the loader thread's shared context.
    void createLoaderContext();

    // Blocks until the course is built (or the quit flag stops it).
    void loadCourse(int index);
    bool isLoading() const { return loading_; }
    void setSmallLoadingPicture(bool small) { smallPicture_ = small; }
    bool smallLoadingPicture() const { return smallPicture_; }

    // After the scene file, the loader thread runs each module's build in
    // order, between quit checks; after the thread, each module's afterLoad.
    void setModules(const CourseModules* modules) { modules_ = modules; }
    SettingsFile* currentCourseSettings() const { return course_; }

    // Runs on the loader thread.
    void buildCourse();

private:
    void runLoadingScreen(LoadingScreen& screen);

    std::vector<std::string> catalogue_;
    std::atomic<bool> loading_{false};
    bool smallPicture_ = false;
    SettingsFile* course_ = nullptr;
    irr::u32 startMs_ = 0;
    std::unique_ptr<LoaderGlContext> glContext_;
    bool useGlContext_ = false;
    const CourseModules* modules_ = nullptr;
};

} // namespace kelvane
