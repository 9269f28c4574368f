#include "ShellFixture.h"

#include "game/hud/HUDOverlay.h"
#include "game/hud/ResultsScreen.h"
#include "game/race/Boat.h"
#include "game/race/RaceModule.h"
#include "game/race/RaceSetup.h"
#include "game/shell/CourseMaterials.h"
#include "game/shell/EventHandler.h"
#include "game/shell/Game.h"
#include "game/shell/HostLink.h"
#include "game/engine/SceneHelpers.h"
#include "game/vegetation/CGrassPatchSceneNode.h"
#include "settings/SettingsFile.h"

using namespace kelvane;
using namespace kelvane::testing;

namespace {

// A course module whose build runs `step` on the loader thread.
struct BuildStep : CourseModule {
    explicit BuildStep(std::function<void()> s) : step(std::move(s)) {}
    const char* name() const override { return "test step"; }
    void build(const CourseBuild&) override { step(); }
    std::function<void()> step;
};

class RecordingLink : public HostLink {
public:
    void tick(float, bool) override
    {
        ++ticks;
        if (steps) steps->push_back("tick");
    }
    void takeNewestValues() override
    {
        if (steps) steps->push_back("values");
        if (newest) newest();
    }
    void gameReady() override { ++ready; }
    int ticks = 0;
    int ready = 0;
    std::vector<std::string>* steps = nullptr;  // the frame's steps in order, when a test asks
    std::function<void()> newest;              // what the newest values do, when a test asks
};

// A module that says when the frame updates it and when it draws under the
// fade (where the HUD draws its bars and feeds the boats).
struct FrameSteps : CourseModule {
    explicit FrameSteps(std::vector<std::string>& s) : steps(s) {}
    const char* name() const override { return "frame steps"; }
    void simulate(const FrameTime&) override { steps.push_back("update"); }
    void draw(DrawLayer layer, const Round&) override
    {
        if (layer == DrawLayer::UnderFade) steps.push_back("hud");
    }
    std::vector<std::string>& steps;
};

// Says when the scene is drawn: the scene's animation step runs first in it.
struct SceneStep : irr::scene::ISceneNodeAnimator {
    explicit SceneStep(std::vector<std::string>& s) : steps(s) {}
    void animateNode(irr::scene::ISceneNode*, irr::u32) override { steps.push_back("scene"); }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        // The engine skips a null animator when it clones a node, so a copy would simply go
        // without this step.
        return nullptr;
    }
    std::vector<std::string>& steps;
};

// A game folder with fonts and courses; frames advance the timer instead of sleeping.
class GameFixture : public ShellFixture {
protected:
    void TearDown() override
    {
        game.reset();
        ShellFixture::TearDown();
    }

    // Writes the status font and the given number of courses, each a config that names its own
    // tiny scene. With 0 courses the font is still there, so the game gets past the font check and
    // meets the missing courses instead.
    void makeGameFolder(int courses)
    {
        writeTinyFont(device_, "trebuchet16.xml");
        for (int i = 0; i < courses; ++i) {
            const std::string name = "course" + std::to_string(i);
            writeFile("levels/" + name + ".cfg", "terrain = " + name + ".irr\n");
            writeFile("terrain/" + name + ".irr", kTinyScene);
        }
    }

    void startGame()
    {
        cfg = SettingsFile(keys::kGameCfg, SettingsFile::diskReader());
        game = std::make_unique<Game>(GameContext{engine_, quit, commands, messages, cfg, SettingsFile::diskReader(), &link});
        game->initialise();
        // Frames take no time of the test's clock: each sleeps a whole interval.
        game->setPacing([this] { return clockUs; },
                        [this](std::uint64_t us) {
                            clockUs += us;
                            slept += static_cast<std::uint32_t>(us / 1000);
                            timer()->setTime(timer()->getTime() + static_cast<irr::u32>(us / 1000));
                        });
        engineTimer().start();
    }

    // Runs frames until `state` (or gives up after `limit` frames).
    bool runUntil(RoundState state, int limit = 400)
    {
        // The state is checked before each frame, so a state that already holds runs no frame at
        // all. The check after the loop catches a state reached by the very last frame.
        for (int i = 0; i < limit; ++i) {
            if (round().state == state) return true;
            game->frame();
        }
        return round().state == state;
    }

    // The host's commands and the keys, for the round's step.
    void requestRoundStart(bool keepRace)
    {
        commands.push({keepRace ? RoundCommand::StartKeepingRace : RoundCommand::Start});
    }
    void endRound() { commands.push({RoundCommand::End}); }
    void requestCourse(int digit) { commands.push({RoundCommand::Course, digit}); }
    void demoGaveWayToHost() { commands.push({RoundCommand::LiveSession}); }
    Round& round() { return game->round(); }

    std::atomic<bool> quit{false};
    RoundCommandQueue commands;
    MessageBoard messages;
    SettingsFile cfg;  // the folder's game.cfg, as start-up reads it
    std::unique_ptr<Game> game;
    RecordingLink link;
    std::uint32_t slept = 0;
    std::uint64_t clockUs = 0;
};

TEST_F(GameFixture, MissingStatusFontShowsTheAssetErrorAndEscapeStillQuits)
{
    startGame();
    EXPECT_EQ(messages.currentMessage(), "Error(202): Could not load assets.");
    EXPECT_TRUE(game->frame());
    EXPECT_EQ(round().state, RoundState::Start);  // a message freezes the round states
    EXPECT_TRUE(timer()->isStopped());

    EventHandler events(quit, commands);
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = irr::KEY_ESCAPE;
    key.KeyInput.PressedDown = true;
    EXPECT_TRUE(events.OnEvent(key));
    EXPECT_FALSE(game->frame());
}

TEST_F(GameFixture, DamagedFontsGiveTheBuiltInFont)
{
    makeGameFolder(1);
    writeTinyFont(device_, "trebuchet24.xml");
    // Both cut short inside an element, as by a failed copy.
    for (const char* name : {"trebuchet16.xml", "trebuchet24.xml"}) {
        const std::string xml = readFile(name);
        writeFile(name, xml.substr(0, xml.find("<c c=\"A\"") + 12));
    }
    startGame();
    EXPECT_FALSE(messages.hasMessage()) << "the status font is there, if only the built-in one";
    irr::gui::IGUIFont* builtIn = device_->getGUIEnvironment()->getBuiltInFont();
    EXPECT_EQ(game->messageScreen().fonts().status, builtIn);
    EXPECT_EQ(game->messageScreen().fonts().message, builtIn);
    const std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Font trebuchet16.xml is damaged; using the built-in font.\n"), std::string::npos);
    EXPECT_NE(log.find("Font trebuchet24.xml is damaged; using the built-in font.\n"), std::string::npos);
    EXPECT_TRUE(runUntil(RoundState::Logo));
}

TEST_F(GameFixture, NoCoursesShowsTheTrackError)
{
    makeGameFolder(0);
    startGame();
    EXPECT_EQ(messages.currentMessage(), "Error: could not load track.");
}

// The host link comes and goes on its own: its message may not hide an error
// the game cannot run past, nor its clearing leave a game without HUD or course.
TEST_F(GameFixture, AFatalStartUpErrorOutlastsTheLinksMessages)
{
    const char* const linkMessage = "Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.";
    struct Case {
        int courses;
        bool statusFont;
        const char* error;
    };
    const Case cases[] = {
        {1, false, "Error(202): Could not load assets."},
        {0, true, "Error: could not load track."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        messages.clearMessage();
        std::system("rm -rf levels terrain trebuchet16.xml");
        makeGameFolder(c.courses);
        if (!c.statusFont) std::remove("trebuchet16.xml");
        resetLogForTests("log.txt");
        startGame();
        ASSERT_EQ(messages.currentMessage(), c.error);

        messages.showMessage(linkMessage);  // the host is down
        game->frame();
        EXPECT_EQ(messages.currentMessage(), c.error);
        if (messages.currentMessage() == linkMessage) messages.clearMessage();  // the host has come
        for (int i = 0; i < 5; ++i) game->frame();
        EXPECT_EQ(messages.currentMessage(), c.error);
        EXPECT_EQ(round().state, RoundState::Start) << "no rounds without HUD or course";
        EXPECT_NE(readFile("log.txt").find(std::string(c.error) + "\n"), std::string::npos);
        game.reset();
    }
}

TEST_F(GameFixture, FirstLoadGoesToTheLogoEvenWhenAStartWasRequested)
{
    makeGameFolder(2);
    startGame();
    EXPECT_EQ(game->courses().catalogue(), (std::vector<std::string>{"course0.cfg", "course1.cfg"}));
    ASSERT_FALSE(messages.hasMessage());
    game->frame();  // Start
    EXPECT_EQ(round().state, RoundState::LoadCourse);
    requestRoundStart(false);  // while the first course loads
    game->frame();
    EXPECT_EQ(round().state, RoundState::Logo);
    EXPECT_EQ(link.ready, 1);
    EXPECT_TRUE(game->feedingValues());
    EXPECT_TRUE(timer()->isStopped());
    game->frame();
    EXPECT_TRUE(game->logoShown());
    EXPECT_EQ(round().state, RoundState::Logo);
    NodeList grounds;
    findNodesByName("terrain", grounds, engine_.sceneManager()->getRootSceneNode());
    EXPECT_EQ(grounds.size(), 1u);
}

TEST_F(GameFixture, ARoundRunsThroughResultsToTheNextCourse)
{
    makeGameFolder(2);
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(true);
    game->frame();
    EXPECT_EQ(round().state, RoundState::Racing);
    EXPECT_FALSE(timer()->isStopped());
    EXPECT_FALSE(round().effectsMuted);
    EXPECT_FALSE(game->logoShown());
    for (int i = 0; i < 200; ++i) game->frame();  // 5 s at 25 ms: the fade-in is over
    EXPECT_EQ(round().fadeValue, 0.f);

    round().roundScore = 12;
    endRound();
    game->frame();  // whose step takes the command
    EXPECT_EQ(round().state, RoundState::Results);
    ASSERT_TRUE(runUntil(RoundState::WaitForStart));
    EXPECT_EQ(round().fadeValue, 255.f);
    EXPECT_FLOAT_EQ(round().averageScore, 12.f);
    EXPECT_TRUE(timer()->isStopped());
    EXPECT_FALSE(game->courses().smallLoadingPicture());  // cleared after the load
    requestRoundStart(true);
    game->frame();
    EXPECT_EQ(round().state, RoundState::Racing);
    EXPECT_EQ(round().roundScore, 0u);
    EXPECT_GT(link.ticks, 0);
}

// The values the HUD shows and feeds to the boats are the newest the link
// has: taken again once the scene is drawn, right before the HUD, after the
// frame's tick took the host's commands.
// The host answers while a demo's round shows its results: the game loads a
// course and waits on the logo for the host's start, its results graph
// empty and its timer still, as after the first load.
TEST_F(GameFixture, TheHostTakingOverDuringADemosResultsWaitsOnTheLogo)
{
    makeGameFolder(2);
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    for (int demoRound = 1; demoRound <= 2; ++demoRound) {
        requestCourse(1);  // the demo's digit, or its start during the results
        ASSERT_TRUE(runUntil(RoundState::Racing));
        for (int i = 0; i < 20; ++i) game->frame();
        round().roundScore = 9;
        endRound();
        for (int i = 0; i < 10; ++i) game->frame();
    }
    ASSERT_EQ(round().state, RoundState::Results);
    ASSERT_EQ(game->services().results->graph().pointsInUse(), 2);

    demoGaveWayToHost();
    ASSERT_TRUE(runUntil(RoundState::Logo, 5));
    game->frame();
    EXPECT_TRUE(game->logoShown());
    EXPECT_TRUE(game->feedingValues());
    EXPECT_TRUE(timer()->isStopped());
    EXPECT_EQ(game->services().results->graph().pointsInUse(), 0);
    EXPECT_EQ(round().roundsPlayed, 0u);

    requestRoundStart(true);  // the host's start
    game->frame();
    EXPECT_EQ(round().state, RoundState::Racing);
    for (int i = 0; i < 20; ++i) game->frame();
    round().roundScore = 4;
    endRound();
    game->frame();  // whose step takes the command
    EXPECT_FLOAT_EQ(round().averageScore, 4.f);
    for (int i = 0; i < 10; ++i) game->frame();
    EXPECT_EQ(game->services().results->graph().pointsInUse(), 1);
}

TEST_F(GameFixture, TheNewestValuesAreTakenAfterTheSceneRightBeforeTheHud)
{
    makeGameFolder(1);
    startGame();
    std::vector<std::string> steps;
    FrameSteps module(steps);
    game->modules().add(module);
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(true);
    game->frame();
    ASSERT_EQ(round().state, RoundState::Racing);
    irr::scene::ISceneNode* root = engine_.sceneManager()->getRootSceneNode();
    auto* scene = new SceneStep(steps);
    root->addAnimator(scene);
    scene->drop();
    link.steps = &steps;
    steps.clear();
    game->frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"tick", "update", "scene", "values", "hud"}));
    link.steps = nullptr;
    root->removeAnimators();
}

// A value from the host moves the target bar's reading and, in the same
// frame, the speed of the trainee's boat that the bar drives.
TEST_F(GameFixture, AHostValueReachesTheTraineesBoatInTheFrameOfItsBar)
{
    makeGameFolder(1);
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(true);
    for (int i = 0; i < 200; ++i) game->frame();  // racing, the fade-in over
    ASSERT_EQ(round().state, RoundState::Racing);
    HUDOverlay& hud = *game->services().hud;
    Boat* trainee = game->services().race->nodes().trainee;
    ASSERT_NE(trainee, nullptr);
    const float shownBefore = hud.targetBar().reading().shownValue();
    const float speedBefore = trainee->motion().speed;

    link.newest = [&hud] { hud.setBarValue(FeedbackBar::Target, 1.f); };
    game->frame();
    link.newest = nullptr;
    EXPECT_GT(hud.targetBar().reading().shownValue(), shownBefore) << "the bar moved";
    EXPECT_FLOAT_EQ(trainee->motion().input, hud::clientNumber(hud.targetBar().ratio())) << "the bar fed the boat";
    EXPECT_GT(trainee->motion().speed, speedBefore) << "and the boat sped up in the same frame";
}

TEST_F(GameFixture, AStartDuringResultsSkipsTheWait)
{
    makeGameFolder(1);
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(false);
    game->frame();
    endRound();
    game->frame();
    // Requested while the results are showing. No further request follows, so reaching Racing
    // shows that this one was kept until the next course was ready, and the cleared flag shows
    // that it was used up.
    requestRoundStart(false);
    ASSERT_TRUE(runUntil(RoundState::Racing));
    EXPECT_FALSE(round().startRequested);
}

TEST_F(GameFixture, NewCourseDuringARaceFadesOutAndStartsAtOnce)
{
    makeGameFolder(3);
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(false);
    game->frame();
    requestCourse(2);
    // The frame's step takes the command: the race gives way (NewCourse,
    // which announces the new course) and the fade-out before the load begins.
    game->frame();
    EXPECT_NE(readFile("log.txt").find("Start new level.\n"), std::string::npos) << "NewCourse's step";
    EXPECT_EQ(round().state, RoundState::LoadCourse);
    EXPECT_FALSE(game->feedingValues());
    ASSERT_TRUE(runUntil(RoundState::Racing));
    const std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Start new level.\n"), std::string::npos);
    EXPECT_NE(log.find("Load level #2.\n"), std::string::npos);
}

TEST_F(GameFixture, QuitDuringALoadStopsTheLoaderAtItsNextStep)
{
    makeGameFolder(1);
    startGame();
    int laterSteps = 0;
    BuildStep quitter([this] { quit = true; });
    BuildStep later([&] { ++laterSteps; });
    game->modules().add(quitter);
    game->modules().add(later);
    game->frame();
    EXPECT_FALSE(game->frame());
    EXPECT_EQ(laterSteps, 0);
}

TEST_F(GameFixture, ASecondLoadWhileOneRunsDoesNothing)
{
    makeGameFolder(2);
    startGame();
    int builds = 0;
    BuildStep reloader([&] {
        ++builds;
        // Asks for another load from inside a running one. If that were accepted, this step would
        // be built again and builds would pass 1.
        game->courses().loadCourse(1);
    });
    game->modules().add(reloader);
    ASSERT_TRUE(runUntil(RoundState::Logo));
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(game->courses().isLoading());
}

TEST_F(GameFixture, BrokenCourseFilesLoadWhatExists)
{
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("levels/a.cfg", "# no terrain key: the default scene\n");
    writeFile("terrain/level0.irr", kTinyScene);
    writeFile("levels/b.cfg", "terrain = broken.irr\n");
    writeFile("terrain/broken.irr", "<irr_scene><node type=\"empty\"><attr");
    writeFile("levels/c.cfg", "terrain = missing.irr\n");
    startGame();
    for (int index : {0, 1, 2}) {
        round() = Round{};
        round().courseCount = 3;
        engine_.sceneManager()->clear();
        EXPECT_EQ(game->courses().loadCourse(index), index == 0) << index;
        NodeList grounds;
        findNodesByName("terrain", grounds, engine_.sceneManager()->getRootSceneNode());
        EXPECT_EQ(grounds.size(), index == 0 ? 1u : 0u) << index;
    }
    const std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Scene file terrain/broken.irr is empty or corrupt.\n"), std::string::npos);
    EXPECT_NE(log.find("Could not open scene file terrain/missing.irr.\n"), std::string::npos);
    EXPECT_NE(log.find("Course b.cfg could not be loaded; it is left out of the pick.\n"), std::string::npos);
    EXPECT_EQ(game->courses().pickEntry(1), 0) << "only a is left";
    EXPECT_EQ(game->courses().pickEntry(-7), 0);
}

// The run reads each course's file once: one edited on disk while the game
// runs changes nothing of that course until the next start.
TEST_F(GameFixture, ACourseFileIsReadOnceForTheRun)
{
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("levels/a.cfg", "terrain = a.irr\n");
    writeFile("terrain/a.irr", kTinyScene);
    startGame();
    round().courseCount = 1;
    engine_.sceneManager()->clear();
    ASSERT_TRUE(game->courses().loadCourse(0));
    const SettingsFile* course = game->courses().currentCourseSettings();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(keys::terrain.read(*course), "a.irr");

    writeFile("levels/a.cfg", "terrain = missing.irr\n");
    engine_.sceneManager()->clear();
    EXPECT_TRUE(game->courses().loadCourse(0));
    EXPECT_EQ(game->courses().currentCourseSettings(), course);
    EXPECT_EQ(keys::terrain.read(*course), "a.irr");
}

// The graphics quality the game reads from game.cfg decides the grass: the
// preset of `quality`, and `foliage` over it.
TEST_F(GameFixture, GameCfgsFoliageDecidesTheGrass)
{
    const struct {
        const char* cfg;
        int patches;
    } cases[] = {{"", 0}, {"quality = high\n", 100}, {"quality = high\nfoliage = trees\n", 0},
                 {"quality = low\nfoliage = all\n", 100}};
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("models/ground.obj", "v -50 0 -50\nv 50 0 -50\nv 0 0 50\nf 1 2 3\n");
    writeFile("levels/a.cfg", "terrain = a.irr\n");
    writeFile("terrain/a.irr", "<?xml version=\"1.0\"?>\n<irr_scene>\n<node type=\"mesh\">\n<attributes>\n"
                               "<string name=\"Name\" value=\"terrain\" />\n"
                               "<string name=\"Mesh\" value=\"models/ground.obj\" />\n"
                               "</attributes>\n</node>\n</irr_scene>\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cfg);
        game.reset();
        writeFile("game.cfg", c.cfg);
        startGame();
        round().courseCount = 1;
        engine_.sceneManager()->clear();
        ASSERT_TRUE(game->courses().loadCourse(0));
        int patches = 0;
        for (irr::scene::ISceneNode* n : engine_.sceneManager()->getRootSceneNode()->getChildren())
            patches += dynamic_cast<CGrassPatchSceneNode*>(n) != nullptr;
        EXPECT_EQ(patches, c.patches);
    }
}

// How often the log says it loads course `entry`.
int loadsOf(const std::string& log, int entry)
{
    // The full stop and line end keep entry 1 from also matching a line about entry 10.
    const std::string line = "Load level #" + std::to_string(entry) + ".\n";
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

TEST_F(GameFixture, ACourseThatFailsIsSaidAndLeftOutOfThePick)
{
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("levels/good.cfg", "terrain = good.irr\n");
    writeFile("terrain/good.irr", kTinyScene);
    writeFile("levels/hollow.cfg", "terrain = hollow.irr\n");
    writeFile("terrain/hollow.irr", std::string(kTinyScene).substr(0, 60));  // cut short
    writeFile("levels/lost.cfg", "terrain = lost.irr\n");
    startGame();
    game->frame();  // Start
    round().nextCourseIndex = 1;  // hollow first
    game->frame();
    EXPECT_EQ(round().state, RoundState::Logo) << "another course was loaded instead";
    NodeList grounds;
    findNodesByName("terrain", grounds, engine_.sceneManager()->getRootSceneNode());
    EXPECT_EQ(grounds.size(), 1u);
    std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Course hollow.cfg could not be loaded; it is left out of the pick.\n"), std::string::npos);
    // The last failure is on screen (the random retry may have met the lost one too).
    const std::string notice = game->courseNotice();
    EXPECT_TRUE(notice == "Course hollow could not be loaded." || notice == "Course lost could not be loaded.")
        << notice;
    EXPECT_FALSE(messages.hasMessage());

    // Asked for again by its digit during a race, another course comes
    // instead; the missing one fails once, wherever it is met.
    requestRoundStart(true);
    game->frame();
    ASSERT_EQ(round().state, RoundState::Racing);
    requestCourse(1);
    game->frame();  // whose step takes the command
    ASSERT_TRUE(runUntil(RoundState::Racing));
    EXPECT_NE(readFile("log.txt").find("Course lost.cfg could not be loaded; it is left out of the pick.\n"),
              std::string::npos);
    EXPECT_EQ(game->courseNotice(), "Course lost could not be loaded.");
    for (int i = 0; i < 5; ++i) {
        requestCourse(i % 3);
        game->frame();  // whose step takes the command
        ASSERT_TRUE(runUntil(RoundState::Racing));
    }
    log = readFile("log.txt");
    EXPECT_EQ(loadsOf(log, 1), 1);
    EXPECT_EQ(loadsOf(log, 2), 1);
    EXPECT_EQ(loadsOf(log, 0), 7);
}

TEST_F(GameFixture, WithNoLoadableCourseTheGameSaysSo)
{
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("levels/hollow.cfg", "terrain = hollow.irr\n");
    writeFile("terrain/hollow.irr", "<irr_scene>");
    writeFile("levels/lost.cfg", "terrain = lost.irr\n");
    startGame();
    for (int i = 0; i < 4; ++i) game->frame();
    EXPECT_EQ(messages.currentMessage(), "Error: could not load track.");
    const std::string log = readFile("log.txt");
    EXPECT_EQ(loadsOf(log, 0) + loadsOf(log, 1), 2) << "each tried once";
}

TEST_F(GameFixture, ASceneFileTheEngineWroteLoads)
{
    writeTinyFont(device_, "trebuchet16.xml");
    writeFile("levels/saved.cfg", "terrain = saved.irr\n");
    // The engine writes its scene files as UTF-32 on this platform.
    auto* smgr = device_->getSceneManager();
    smgr->addEmptySceneNode()->setName("terrain");
    writeFile("terrain/.keep", "");
    ASSERT_TRUE(smgr->saveScene("terrain/saved.irr"));
    const std::string saved = readFile("terrain/saved.irr");
    ASSERT_EQ(saved.substr(0, 4), std::string("\xFF\xFE\0\0", 4));
    smgr->clear();
    startGame();
    round().courseCount = 1;
    game->courses().loadCourse(0);
    NodeList grounds;
    findNodesByName("terrain", grounds, engine_.sceneManager()->getRootSceneNode());
    EXPECT_EQ(grounds.size(), 1u);
    EXPECT_EQ(readFile("log.txt").find("is empty or corrupt"), std::string::npos);
}

TEST_F(GameFixture, CourseMaterialsGetFogAndAMatteTiledGround)
{
    makeGameFolder(1);
    startGame();
    auto* smgr = engine_.sceneManager();
    irr::scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
    auto* ground = smgr->addMeshSceneNode(cube);
    auto* other = smgr->addMeshSceneNode(cube, ground);
    cube->drop();
    ground->setName("terrain");
    ground->getMaterial(0).Shininess = 20.f;
    prepareCourseMaterials(smgr);
    EXPECT_EQ(ground->getMaterial(0).Shininess, 0.f);
    EXPECT_EQ(ground->getMaterial(0).SpecularColor.color, 0u);
    EXPECT_FLOAT_EQ(ground->getMaterial(0).getTextureMatrix(1)[0], 20.f);
    EXPECT_TRUE(ground->getMaterial(0).FogEnable);
    EXPECT_TRUE(other->getMaterial(0).FogEnable);
}

} // namespace

namespace {

// A course whose ground is a mesh file of its own with a texture of its own,
// and a buoy that every course shares.
std::string meshNode(const std::string& name, const std::string& file)
{
    return "<node type=\"mesh\">\n<attributes>\n<string name=\"Name\" value=\"" + name +
           "\" />\n<string name=\"Mesh\" value=\"terrain/" + file + ".obj\" />\n</attributes>\n<materials>\n"
           "<attributes>\n<texture name=\"Texture1\" value=\"terrain/" + file + ".png\" />\n</attributes>\n"
           "</materials>\n</node>\n";
}

// Gives course i its own ground files and the same buoy files as the other courses, so a course
// change has something to release and something to keep.
std::string meshCourseScene(int i)
{
    return "<?xml version=\"1.0\"?>\n<irr_scene>\n" + meshNode("terrain", "ground" + std::to_string(i)) +
           meshNode("buoy", "shared") + "</irr_scene>\n";
}

} // namespace

TEST_F(GameFixture, CourseChangesLeaveOnlyTheCurrentCourseInTheEngineCaches)
{
    writeTinyFont(device_, "trebuchet16.xml");
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    auto writeMesh = [&](const std::string& file, int shade) {
        writeFile("terrain/" + file + ".obj", "v 0 0 0\nv " + std::to_string(shade) + " 0 1\nv 1 0 0\nf 1 2 3\n");
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(8, 8));
        // The shade sets the red value, from 0 for ground0 to 200 for the shared file, and also
        // the width of the triangle, so the files differ in content as well as in name.
        image->fill(irr::video::SColor(255, 40 * shade, 0, 0));
        driver->writeImageToFile(image, ("terrain/" + file + ".png").c_str());
        image->drop();
    };
    writeMesh("shared", 5);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        writeFile("levels/course" + n + ".cfg", "terrain = course" + n + ".irr\n");
        writeFile("terrain/course" + n + ".irr", meshCourseScene(i));
        writeMesh("ground" + n, i);
    }
    startGame();
    ASSERT_TRUE(runUntil(RoundState::Logo));
    requestRoundStart(false);
    ASSERT_TRUE(runUntil(RoundState::Racing));
    irr::scene::IMeshCache* meshes = device_->getSceneManager()->getMeshCache();
    // These pointers are borrowed from the caches and kept for comparison: the shared files must
    // still give the same objects after each change, not newly loaded ones.
    irr::scene::IAnimatedMesh* const sharedMesh = meshes->getMeshByName("terrain/shared.obj");
    // The driver files textures under their absolute path, hence the folder in front; the mesh
    // cache uses the name as the scene gives it.
    irr::video::ITexture* const sharedTexture = driver->findTexture((dir_ + "/terrain/shared.png").c_str());
    ASSERT_TRUE(sharedMesh && sharedTexture);
    struct Held {
        irr::u32 meshes, textures;
    };
    std::vector<Held> afterChange;
    for (int change = 1; change <= 10; ++change) {
        // The courses come in the order 1, 2, 0, 1 and so on, so each of the three is entered and
        // left several times.
        const int course = change % 3;
        requestCourse(course);
        game->frame();
        ASSERT_TRUE(runUntil(RoundState::Racing)) << change;
        const std::string ground = "terrain/ground" + std::to_string(course);
        EXPECT_TRUE(meshes->getMeshByName((ground + ".obj").c_str())) << change;
        EXPECT_TRUE(driver->findTexture((dir_ + "/" + ground + ".png").c_str())) << change;
        for (int other = 0; other < 3; ++other) {
            if (other == course) continue;
            const std::string old = "terrain/ground" + std::to_string(other);
            EXPECT_FALSE(meshes->getMeshByName((old + ".obj").c_str())) << change << " still holds " << old;
            EXPECT_FALSE(driver->findTexture((dir_ + "/" + old + ".png").c_str())) << change << " still holds " << old;
        }
        EXPECT_EQ(meshes->getMeshByName("terrain/shared.obj"), sharedMesh) << change << ": loaded once";
        EXPECT_EQ(driver->findTexture((dir_ + "/terrain/shared.png").c_str()), sharedTexture) << change;
        afterChange.push_back({meshes->getMeshCount(), driver->getTextureCount()});
    }
    // Compares the counts after change 10 with those after change 2. Each course brings the same
    // number of meshes and textures, so a higher count would mean that something is left behind at
    // every change.
    EXPECT_EQ(afterChange[9].meshes, afterChange[1].meshes);
    EXPECT_EQ(afterChange[9].textures, afterChange[1].textures);
}
