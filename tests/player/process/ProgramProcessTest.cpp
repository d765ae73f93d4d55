// The program as a process, headless (SDL's offscreen driver, no display
// for the toolkit, the dummy audio driver), in a private runtime and
// configuration folder so that no instance of the user's is ever reached;
// and on a private X server, where a start without a display leaves it
// alone and whose monitors change while it plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/player/process/ProcessTestSupport.h"

namespace {

using namespace orvanta_process_test;

// A first instance ends once a second one, started after it, has come far
// enough in its own start-up to tell it to close.
constexpr auto kCloseBySecondLimit = kStartLimit + kExitLimit;

TEST_F(ProgramProcessTest, RunsRendersHidesShowsAndYieldsToALaterInstance)
{
    Process first(ORVANTA_PROGRAM, environment, Errors("first.txt"));
    StartClaiming(first, "first.txt");
    WaitUntilStarted(first, "first.txt");

    // It keeps rendering frames: its CPU time grows while nothing else asks
    // anything of it.
    const long before = first.CpuTicks();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return first.CpuTicks() > before; }, "its CPU time to grow", 10s));

    EXPECT_TRUE(win::SendInstanceCommand(Socket(), win::InstanceCommand::Hide, 200ms));
    EXPECT_TRUE(win::SendInstanceCommand(Socket(), win::InstanceCommand::Show, 200ms));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(first.Running()) << ReadFile(Errors("first.txt"));

    // A second instance closes the first, which ends normally, through its
    // main loop.
    Process second(ORVANTA_PROGRAM, environment, Errors("second.txt"));
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(first.WaitForExit(kCloseBySecondLimit), std::optional<int>(0))
        << ReadFile(Errors("first.txt")) << "the second instance's errors:\n" << ReadFile(Errors("second.txt"));
    EXPECT_EQ(ReadFile(Errors("first.txt")).find(kClosedDuringStartup), std::string::npos);

    // The second one takes over and ends when told to close.
    EXPECT_TRUE(TellToClose([&] { return !second.Running(); }));
    EXPECT_EQ(second.WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("second.txt"));
}

TEST_F(ProgramProcessTest, ASecondInstanceClosesAFirstThatIsStillLoadingAndStays)
{
    Process first(ORVANTA_SLOW_PROGRAM, environment, Errors("first.txt"));
    StartClaiming(first, "first.txt");

    // The first ends long before its load would have, from its start-up.
    Process second(ORVANTA_PROGRAM, environment, Errors("second.txt"));
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(first.WaitForExit(kCloseBySecondLimit), std::optional<int>(0))
        << ReadFile(Errors("first.txt")) << "the second instance's errors:\n" << ReadFile(Errors("second.txt"));
    EXPECT_NE(ReadFile(Errors("first.txt")).find(kClosedDuringStartup), std::string::npos);

    // The second stays, and the socket leads to it.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(second.Running()) << ReadFile(Errors("second.txt"));
    EXPECT_TRUE(TellToClose([&] { return !second.Running(); }));
    EXPECT_EQ(second.WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("second.txt"));
}

TEST_F(ProgramProcessTest, InstancesStartedAtTheSameInstantLeaveExactlyOne)
{
    const std::array<const char*, 2> errors{"a.txt", "b.txt"};
    std::vector<std::unique_ptr<Process>> instances;
    for (const char* name : errors)
        instances.push_back(std::make_unique<Process>(ORVANTA_SLOW_PROGRAM, environment, Errors(name)));
    const auto running = [&] {
        return std::count_if(instances.begin(), instances.end(), [](const auto& p) { return p->Running(); });
    };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return running() <= 1; }, "all but one instance to end", kStartLimit));
    // Nobody closes the one left, and the one closed ended normally.
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(running(), 1);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        if (!instances[i]->Running()) {
            EXPECT_EQ(instances[i]->WaitForExit(0s), std::optional<int>(0)) << ReadFile(Errors(errors[i]));
        }
    }

    // The socket leads to the one left.
    EXPECT_TRUE(TellToClose([&] { return running() == 0; }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return running() == 0; }, "the one left to end", kExitLimit));
}

TEST_F(ProgramProcessTest, DamagedEmbeddedSceneEndsWithTheMessageAndCodeOne)
{
    Process damaged(ORVANTA_DAMAGED_PROGRAM, environment, Errors("damaged.txt"));
    ASSERT_TRUE(damaged.Started());
    EXPECT_EQ(damaged.WaitForExit(kStartLimit), std::optional<int>(1));
    const std::string errors = ReadFile(Errors("damaged.txt"));
    EXPECT_NE(errors.find("Cannot open file: Wrong file format."), std::string::npos) << errors;
    EXPECT_NE(errors.find("Orvanta"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(Socket()));
}

// The program's window on the server, found by its title; 0 until it is mapped.
Window FindViewable(xtest::XClient& client, const char* title)
{
    for (const Window window : client.Stack()) {
        if (xtest::HasTitle(client.Get(), window, title))
            return window;
    }
    return 0;
}

xtest::Rect Geometry(xtest::XClient& client, Window window)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(client.Get(), window, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, int(width), int(height)};
}

// Pixels of the screen's strip [left, right) x [0, 200) that change within
// `interval`.
std::size_t ChangedPixels(xtest::XClient& client, int left, int right, std::chrono::milliseconds interval)
{
    const auto grab = [&] { return xtest::ScreenPixels(client.Get(), left, 0, unsigned(right - left), 200); };
    const std::vector<unsigned long> before = grab();
    std::this_thread::sleep_for(interval);
    return xtest::DifferingPixels(before, grab());
}

bool SameRect(const xtest::Rect& a, const xtest::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Frames come over the strip [left, right) of the screen.
testing::AssertionResult Plays(xtest::XClient& client, int left, int right)
{
    return testsupport::WaitUntil([&] { return ChangedPixels(client, left, right, 300ms) > 100; },
                                  "frames over the strip from " + std::to_string(left) + " to " + std::to_string(right),
                                  kStartLimit);
}

// The program on a private X server: a small screen keeps the software
// rasteriser's frames quick, and it is wide enough that frames show beside
// the settings dialog, which the program shows at start in the middle.
class ProgramOnXServerTest : public ProgramProcessTest {
protected:
    static constexpr int kWidth = 1280, kHeight = 360;

    void SetUp() override
    {
        ProgramProcessTest::SetUp();
        std::string why;
        if (!server.Start(ORVANTA_XVFB, kWidth, kHeight, &why))
            GTEST_SKIP() << "no X server for this test: " << why;
        client.emplace(server.Name());
        ASSERT_NE(client->Get(), nullptr);
    }

    // Starts the program on the server and waits until its window is shown.
    void StartOnServer(std::optional<Process>& program, const char* errors)
    {
        std::vector<std::string> onServer;
        for (const std::string& entry : environment)
            onServer.push_back(entry.starts_with("SDL_VIDEODRIVER=") ? "SDL_VIDEODRIVER=x11" : entry);
        onServer.push_back("DISPLAY=" + server.Name());
        onServer.push_back("NO_AT_BRIDGE=1");
        program.emplace(ORVANTA_PROGRAM, onServer, Errors(errors));
        StartClaiming(*program, errors);
        WaitUntilStarted(*program, errors);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return (window = FindViewable(*client, "KXWManager")) != 0; },
                                           "the program's window to be shown", kStartLimit))
            << ReadFile(Errors(errors));
    }

    xtest::XvfbServer server;
    std::optional<xtest::XClient> client;
    Window window = 0;
};

// Started from a shell of the same session that has no display (a terminal,
// ssh, a service started before the desktop), with no video driver asked
// for: the program says so and ends before it reaches for the running
// instance, which plays on undisturbed.
TEST_F(ProgramOnXServerTest, AStartWithoutADisplayLeavesTheWallpaperThatPlays)
{
    std::optional<Process> playing;
    ASSERT_NO_FATAL_FAILURE(StartOnServer(playing, "playing.txt"));

    std::vector<std::string> noDisplay;
    std::copy_if(environment.begin(), environment.end(), std::back_inserter(noDisplay),
                 [](const std::string& entry) { return !entry.starts_with("SDL_VIDEODRIVER="); });
    Process second(ORVANTA_PROGRAM, noDisplay, Errors("second.txt"));
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !second.Running() || !playing->Running(); },
                                       "the start without a display to end", kStartLimit));
    EXPECT_EQ(second.WaitForExit(0s), std::optional<int>(1));
    const std::string said = ReadFile(Errors("second.txt"));
    EXPECT_NE(said.find("orvanta: no display to show the wallpaper on"), std::string::npos) << said;

    ASSERT_TRUE(playing->Running()) << ReadFile(Errors("playing.txt"));
    EXPECT_NE(FindViewable(*client, "KXWManager"), 0u);
    EXPECT_TRUE(Plays(*client, 0, kWidth / 2));
    // The socket still leads to it.
    EXPECT_TRUE(TellToClose([&] { return !playing->Running(); }));
    EXPECT_EQ(playing->WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("playing.txt"));
}

// The monitors change while the program plays on an X server: the window
// takes the new union's place and size soon after, and the scene plays on
// over all of it.
TEST_F(ProgramOnXServerTest, FollowsTheDisplayAsItChanges)
{
    constexpr int kHalf = kWidth / 2;
    std::optional<Process> program;
    ASSERT_NO_FATAL_FAILURE(StartOnServer(program, "x.txt"));
    EXPECT_TRUE(SameRect(Geometry(*client, window), {0, 0, kWidth, kHeight}));
    // Frames come over the whole window, its left and right halves.
    const auto plays = [&](const xtest::Rect& area) {
        const int mid = area.x + area.width / 2;
        return Plays(*client, area.x, mid) && Plays(*client, mid, area.x + area.width);
    };
    ASSERT_TRUE(plays({0, 0, kWidth, kHeight}));

    // A monitor on the right half alone: the window moves there and halves.
    // (Each change resets the device, which reads the scene again: one
    // change keeps the test short; the others are followed alike in-process.)
    const xtest::Rect right{kHalf, 0, kHalf, kHeight};
    client->SetMonitors({right});
    // The change settles for a quarter of a second before it is followed;
    // how soon after is the benchmarks' to measure: a loaded machine may
    // keep the player from running for seconds.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SameRect(Geometry(*client, window), right); },
                                       "the window to take the new monitor's place"))
        << ReadFile(Errors("x.txt"));
    EXPECT_TRUE(plays(right));
    ASSERT_TRUE(program->Running()) << ReadFile(Errors("x.txt"));
    EXPECT_TRUE(TellToClose([&] { return !program->Running(); }));
    EXPECT_EQ(program->WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("x.txt"));
}

} // namespace
