#include "game/shell/CourseLoader.h"

#include "game/core/CourseModule.h"
#include "game/engine/CheckedMeshLoader.h"
#include "game/engine/EngineContext.h"
#include "platform/GameWindow.h"
#include "platform/LoaderGlContext.h"
#include "game/shell/LoadingScreen.h"
#include "game/core/Log.h"
#include "game/engine/SceneHelpers.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "game/shell/StartupTiming.h"
#include "game/engine/CheckedXml.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <system_error>
#include <thread>

namespace kelvane {
namespace {

bool endsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A directory that cannot be opened gives an empty list. A name must be longer than the extension,
// so a file called just ".cfg" is left out. Sorting is needed because readdir promises no order.
std::vector<std::string> listFiles(const std::string& dir, const char* extension)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > std::char_traits<char>::length(extension) && endsWith(name, extension))
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the scene through the engine's file system (so archives count),
// refusing text the engine's XML reader could choke on.
bool loadSceneFile(const EngineContext& engine, const std::string& path)
{
    irr::io::IFileSystem* fs = engine.device()->getFileSystem();
    irr::io::IReadFile* file = fs->createAndOpenFile(path.c_str());
    if (!file) {
        logPrint("Could not open scene file %s.\n", path.c_str());
        return false;
    }
    std::string text = readCheckedXml(file);
    file->drop();
    if (text.empty()) {
        logPrint("Scene file %s is empty or corrupt.\n", path.c_str());
        return false;
    }
    irr::io::IReadFile* memory =
        fs->createMemoryReadFile(&text[0], static_cast<irr::s32>(text.size()), path.c_str(), false);
    const bool ok = memory && engine.sceneManager()->loadScene(memory);
    if (memory) memory->drop();
    return ok;
}

} // namespace

CourseLoader::CourseLoader(EngineContext& engine, const std::atomic<bool>& quit, SettingsFile::Reader readCourse)
    : engine_(engine), quit_(quit), readCourse_(std::move(readCourse))
{
}
CourseLoader::~CourseLoader() = default;

// A rebuilt catalogue forgets earlier failures; failed_ must keep the same length and order as
// catalogue_.
void CourseLoader::buildCatalogue(const std::string& levelsDir)
{
    catalogue_ = listFiles(levelsDir, ".cfg");
    failed_.assign(catalogue_.size(), false);
}

int CourseLoader::pickEntry(int index) const
{
    const int n = static_cast<int>(catalogue_.size());
    if (n == 0) return -1;
    // The double modulo brings negative indices into range: with 5 courses, -1 gives 4.
    const int entry = ((index % n) + n) % n;
    if (!failed_[static_cast<std::size_t>(entry)]) return entry;
    std::vector<int> left;
    for (int i = 0; i < n; ++i)
        if (!failed_[static_cast<std::size_t>(i)]) left.push_back(i);
    if (left.empty()) return -1;
    const int m = static_cast<int>(left.size());
    // The same index is applied again to the courses that are left. If entry 4 of 5 has failed,
    // index -1 picks from 0, 1, 2, 3 and gives 3.
    return left[static_cast<std::size_t>(((index % m) + m) % m)];
}

void CourseLoader::noteFailure(std::size_t entry)
{
    failed_[entry] = true;
    logPrint("Course %s could not be loaded; it is left out of the pick.\n", catalogue_[entry].c_str());
}

void CourseLoader::addResourceArchives(const std::string& dir)
{
    irr::io::IFileSystem* fs = engine_.device()->getFileSystem();
    for (const std::string& name : listFiles(dir, ".kva")) {
        const std::string path = dir + "/" + name;
        if (!fs->addFileArchive(path.c_str(), true, false, irr::io::EFAT_ZIP))
            logPrint("Could not add resource archive %s.\n", path.c_str());
    }
}

void CourseLoader::createLoaderContext()
{
    irr::video::IVideoDriver* driver = engine_.driver();
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    glContext_ = std::make_unique<LoaderGlContext>();
    if (!glContext_->create(data.OpenGLLinux.X11Display, data.OpenGLLinux.X11Window, data.OpenGLLinux.X11Context)) {
        logPrint("Cannot create new GL rendering context.\n");
        glContext_.reset();
    }
}

bool CourseLoader::loadCourse(int index)
{
    if (loading_ || catalogue_.empty()) return false;
    loading_ = true;
    sceneFailed_ = false;
    irr::scene::IMeshCache* meshes = engine_.sceneManager()->getMeshCache();
    if (meshCheck_) meshCheck_->takeRefused(meshes);  // whatever came before is not this course's
    const auto loadStarted = std::chrono::steady_clock::now();
    const std::size_t n = catalogue_.size();
    const std::size_t entry = static_cast<std::size_t>(((index % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
    course_ = &courseSettings("levels/" + catalogue_[entry]);
    startMs_ = engine_.timer() ? engine_.timer()->getTime() : 0;

    irr::video::IVideoDriver* driver = engine_.driver();
    const bool openGl = driver && driver->getDriverType() == irr::video::EDT_OPENGL;
    if (openGl && !glContext_) {
        // Without a shared context the GL driver can only be used here, so the
        // course is built on this thread behind a still loading picture.
        LoadingScreen screen(*driver, smallPicture_, overlay_);
        screen.drawStill();
        useGlContext_ = false;
        buildCourse();
    } else {
        useGlContext_ = openGl;
        // The picture is read before the loader thread owns the file system.
        LoadingScreen screen(*driver, smallPicture_, overlay_);
        std::thread loader;
        try {
            loader = std::thread([this] { buildCourse(); });
        } catch (const std::system_error&) {
            loading_ = false;
        }
        if (loader.joinable()) {
            runLoadingScreen(screen);
            loader.join();
        }
    }
    smallPicture_ = false;
    // A mesh of the course refused as damaged (the log names it) fails the
    // course as a damaged scene file does. Its empty stand-in stayed in the
    // cache while the course was built, so that each file was read once.
    if (meshCheck_ && !meshCheck_->takeRefused(meshes).empty()) sceneFailed_ = true;
    noteCourseLoadTime(static_cast<int>(entry), loadStarted);
    if (!quit_ && modules_) modules_->afterLoad();
    if (sceneFailed_) noteFailure(entry);
    return !sceneFailed_;
}

// Read on the main thread, before the loader thread that reads its keys.
SettingsFile& CourseLoader::courseSettings(const std::string& name)
{
    std::unique_ptr<SettingsFile>& file = courseFiles_[name];
    if (!file) file = std::make_unique<SettingsFile>(name, readCourse_);
    return *file;
}

void CourseLoader::runLoadingScreen(LoadingScreen& screen)
{
    // The loader thread owns the engine's driver and scene while it runs;
    // this thread draws with raw GL in its own context, or not at all.
    irr::IrrlichtDevice* device = engine_.device();
    bool first = true;
    while (loading_ && !quit_) {
        if (!first) {
            screen.present();
            if (quit_) break;
            if (window_) window_->serviceEvents();
            device->run();
            device->sleep(25, true);
            screen.clear();
        }
        screen.draw(first);
        first = false;
    }
}

void CourseLoader::buildCourse()
{
    auto stop = [this] { return quit_.load(); };
    if (useGlContext_ && !(glContext_ && glContext_->makeCurrent())) {
        logPrint("Cannot activate child GL rendering context.\n");
        loading_ = false;
        return;
    }
    const std::string scene = "terrain/" + keys::terrain.read(*course_);
    sceneFailed_ = !loadSceneFile(engine_, scene);
    if (modules_ && !modules_->build(CourseBuild{*course_, startMs_}, stop)) return;
    if (stop()) return;
    if (useGlContext_ && !glContext_->release()) logPrint("Cannot deactivate child GL rendering context.\n");
    loading_ = false;
}

} // namespace kelvane
