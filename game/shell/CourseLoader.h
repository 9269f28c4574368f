#pragma once
// The course catalogue, the resource archives, and loading one course on a
// loader thread while the main thread shows the pulsing loading picture.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht.h>

namespace kelvane {

class LoaderGlContext;
class LoadingScreen;
class SettingsFile;

// The parts of a course load that other folders own: the race set-up,
// the path animator, the camera followers, the HUD and the ground. Each
// runs on the loader thread, in this order, between quit checks.
struct CourseBuildSteps {
    std::function<void(SettingsFile& course)> populateTerrain;
    std::function<void()> setUpRace;
    std::function<void(irr::u32 startMs)> attachPath;
    std::function<void()> placeFollowers;
    std::function<void()> resetHud;
    // Main thread, after the loader thread has ended.
    std::function<void()> createWater;
};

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

    CourseBuildSteps& steps() { return steps_; }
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
    CourseBuildSteps steps_;
};

// Course-wide material fix-ups done at the end of a load: no shine on the
// ground, tiled detail maps, fog on everything.
void prepareCourseMaterials(irr::scene::ISceneManager* smgr);

} // namespace kelvane
