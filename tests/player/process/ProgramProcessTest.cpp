// The program as a process, headless (SDL's offscreen driver, no display
// for the toolkit, the dummy audio driver), in a private runtime and
// configuration folder so that no instance of the user's is ever reached;
// and once on a private X server, whose monitors change while it plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/win/Instance.h"
// Last: Xlib's macros.
#include "tests/platform/win/xdesktop/XTestDisplay.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sanitizer builds start slowly; these are upper bounds, not expectations.
constexpr auto kStartLimit = 60s;
constexpr auto kExitLimit = 30s;
// What an instance closed before its start-up ended notes on standard error.
constexpr std::string_view kClosedDuringStartup = "told to close during start-up";

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-process-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class Process {
public:
    Process(const char* program, const std::vector<std::string>& environment, const std::filesystem::path& errors)
    {
        std::vector<char*> env;
        std::vector<std::string> kept = environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            // The toolkit must not find a display, the audio no device.
            if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
                text.starts_with("XDG_RUNTIME_DIR=") || text.starts_with("XDG_CONFIG_HOME=") ||
                text.starts_with("SDL_"))
                continue;
            // Under AddressSanitizer the program's memory errors still end
            // it, but its leak check is left to the in-process tests: this
            // toolchain's leak checker crashes (in its own thread) on the
            // dynamic TLS entries that locale set-up leaves behind.
            if (text.starts_with("ASAN_OPTIONS=")) {
                kept.emplace_back(std::string(text) + ":detect_leaks=0");
                continue;
            }
            kept.emplace_back(text);
        }
        for (auto& entry : kept)
            env.push_back(entry.data());
        env.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string name = program;
        char* argv[] = {name.data(), nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, env.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process()
    {
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }

    // The exit code once the process has ended within `limit`.
    std::optional<int> WaitForExit(Clock::duration limit)
    {
        const auto end = Clock::now() + limit;
        while (!exitCode_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() >= end)
                break;
            std::this_thread::sleep_for(20ms);
        }
        return exitCode_;
    }
    bool Running() { return !WaitForExit(0s); }

    // Whether one of the process's threads has this name.
    bool HasThread(std::string_view name) const
    {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            std::string comm;
            std::getline(std::ifstream(task.path() / "comm"), comm);
            if (comm == name)
                return true;
        }
        return false;
    }

    // User and system CPU time so far, in clock ticks.
    long CpuTicks() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name, which ends with the last ')'.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14)
                utime = std::stol(field);
            if (i == 15) {
                stime = std::stol(field);
                break;
            }
        }
        return utime + stime;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WaitFor(const std::function<bool()>& done, Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        runtime = folder.Path() / "runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        environment = {"XDG_RUNTIME_DIR=" + runtime.string(),
                       "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(), "SDL_VIDEODRIVER=offscreen",
                       "SDL_AUDIODRIVER=dummy"};
    }

    std::filesystem::path Socket() const { return runtime / "orvanta.sock"; }
    std::filesystem::path Errors(const char* name) const { return folder.Path() / name; }

    // Waits until start-up is over: its instance watch thread has come and
    // gone, and the main loop answers the socket.
    void WaitUntilStarted(Process& process, const char* errors)
    {
        constexpr std::string_view kWatch = "instance-watch";
        const auto ended = [&] { return !process.Running(); };
        ASSERT_TRUE(WaitFor([&] { return process.HasThread(kWatch) || ended(); }, kStartLimit));
        ASSERT_TRUE(WaitFor([&] { return !process.HasThread(kWatch) || ended(); }, kStartLimit));
        ASSERT_FALSE(ended()) << "the program ended during start-up:\n" << ReadFile(Errors(errors));
    }

    // Tells whoever holds the socket to close, trying again while the socket
    // changes hands, until somebody took the command or `gone` holds.
    bool TellToClose(const std::function<bool()>& gone) const
    {
        return WaitFor([&] { return win::SendInstanceCommand(Socket(), win::InstanceCommand::Close, 2s) || gone(); },
                       kStartLimit);
    }

    // Starts the program and waits until it has claimed the instance
    // socket, which it does before it loads its scene.
    void StartClaiming(Process& process, const char* errors)
    {
        ASSERT_TRUE(process.Started());
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Socket()) || !process.Running(); }, kStartLimit));
        ASSERT_TRUE(process.Running()) << "the program ended during start-up:\n" << ReadFile(Errors(errors));
    }

    Folder folder;
    std::filesystem::path runtime;
    std::vector<std::string> environment;
};

TEST_F(ProgramProcessTest, RunsRendersHidesShowsAndYieldsToALaterInstance)
{
    Process first(ORVANTA_PROGRAM, environment, Errors("first.txt"));
    StartClaiming(first, "first.txt");
    WaitUntilStarted(first, "first.txt");

    // It keeps rendering frames: its CPU time grows while nothing else asks
    // anything of it.
    const long before = first.CpuTicks();
    EXPECT_TRUE(WaitFor([&] { return first.CpuTicks() > before; }, 10s));

    EXPECT_TRUE(win::SendInstanceCommand(Socket(), win::InstanceCommand::Hide, 200ms));
    EXPECT_TRUE(win::SendInstanceCommand(Socket(), win::InstanceCommand::Show, 200ms));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(first.Running()) << ReadFile(Errors("first.txt"));

    // A second instance closes the first, which ends normally, through its
    // main loop.
    Process second(ORVANTA_PROGRAM, environment, Errors("second.txt"));
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(first.WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("first.txt"));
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
    EXPECT_EQ(first.WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("first.txt"));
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
    ASSERT_TRUE(WaitFor([&] { return running() <= 1; }, kStartLimit));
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
    EXPECT_TRUE(WaitFor([&] { return running() == 0; }, kExitLimit));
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
        char* name = nullptr;
        const bool match = XFetchName(client.Get(), window, &name) && name && std::string_view(name) == title;
        if (name)
            XFree(name);
        if (match)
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
    const auto grab = [&] {
        std::vector<unsigned long> pixels;
        XImage* image =
            XGetImage(client.Get(), client.Root(), left, 0, unsigned(right - left), 200, AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    };
    const std::vector<unsigned long> before = grab();
    std::this_thread::sleep_for(interval);
    const std::vector<unsigned long> after = grab();
    if (before.size() != after.size())
        return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    return changed;
}

bool SameRect(const xtest::Rect& a, const xtest::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The monitors change while the program plays on an X server: the window
// takes the new union's place and size soon after, and the scene plays on
// over all of it. A small screen keeps the software rasteriser's frames quick.
TEST_F(ProgramProcessTest, FollowsTheDisplayAsItChanges)
{
    constexpr int kWidth = 1280, kHeight = 360, kHalf = kWidth / 2;
    xtest::XvfbServer server;
    std::string why;
    if (!server.Start(ORVANTA_XVFB, kWidth, kHeight, &why))
        GTEST_SKIP() << "no X server for this test: " << why;
    xtest::XClient client(server.Name());
    ASSERT_NE(client.Get(), nullptr);
    std::vector<std::string> onServer;
    for (const std::string& entry : environment)
        onServer.push_back(entry.starts_with("SDL_VIDEODRIVER=") ? "SDL_VIDEODRIVER=x11" : entry);
    onServer.push_back("DISPLAY=" + server.Name());
    onServer.push_back("NO_AT_BRIDGE=1");
    Process program(ORVANTA_PROGRAM, onServer, Errors("x.txt"));
    StartClaiming(program, "x.txt");
    WaitUntilStarted(program, "x.txt");
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindViewable(client, "KXWManager")) != 0; }, kStartLimit))
        << ReadFile(Errors("x.txt"));
    EXPECT_TRUE(SameRect(Geometry(client, window), {0, 0, kWidth, kHeight}));
    // Frames come over the whole window, its left and right halves.
    const auto plays = [&](const xtest::Rect& area) {
        const int mid = area.x + area.width / 2;
        return WaitFor([&] { return ChangedPixels(client, area.x, mid, 300ms) > 100; }, kStartLimit) &&
               WaitFor([&] { return ChangedPixels(client, mid, area.x + area.width, 300ms) > 100; }, kStartLimit);
    };
    ASSERT_TRUE(plays({0, 0, kWidth, kHeight}));

    // A monitor on the right half alone: the window moves there and halves.
    // (Each change resets the device, which reads the scene again: one
    // change keeps the test short; the others are followed alike in-process.)
    const xtest::Rect right{kHalf, 0, kHalf, kHeight};
    client.SetMonitors({right});
    // The change settles for a quarter of a second before it is followed.
    EXPECT_TRUE(WaitFor([&] { return SameRect(Geometry(client, window), right); }, 1500ms))
        << ReadFile(Errors("x.txt"));
    EXPECT_TRUE(plays(right));
    ASSERT_TRUE(program.Running()) << ReadFile(Errors("x.txt"));
    EXPECT_TRUE(TellToClose([&] { return !program.Running(); }));
    EXPECT_EQ(program.WaitForExit(kExitLimit), std::optional<int>(0)) << ReadFile(Errors("x.txt"));
}

} // namespace
