#pragma once
// The program as a process, for the tests that start it: a private folder,
// a started program with its standard error in a file, and the fixture that
// gives it private runtime, configuration, data, state and cache folders and
// a session bus of its own, so that no instance, setting or bus of the
// user's is ever reached.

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
#include "tests/player/process/PrivateSessionBus.h"
#include "tests/support/BoundedWait.h"
// Last: Xlib's macros.
#include "tests/platform/win/xdesktop/XTestDisplay.h"

extern char** environ;

namespace orvanta_process_test {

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
    Process(const char* program, const std::vector<std::string>& environment, const std::filesystem::path& errors,
            std::vector<std::string> arguments = {})
    {
        std::vector<char*> env;
        std::vector<std::string> kept = environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            // The toolkit must not find a display, the audio no device, and
            // nothing may reach the user's session: their folders, their
            // session bus (or one started over X), their settings backend,
            // the toolkit modules of their desktop.
            constexpr std::string_view kNotInherited[] = {
                "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_", "XDG_", "DBUS_", "GSETTINGS_", "GTK_MODULES=", "GTK3_MODULES="};
            if (std::ranges::any_of(kNotInherited, [&](std::string_view name) { return text.starts_with(name); }))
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
        if (std::ranges::none_of(environment, [](const std::string& entry) {
                return entry.starts_with("DBUS_SESSION_BUS_ADDRESS=");
            }))
            kept.emplace_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoSessionBus);
        for (auto& entry : kept)
            env.push_back(entry.data());
        env.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), env.data()) != 0)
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

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        runtime = folder.Path() / "runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        bus.emplace(ORVANTA_DBUS_DAEMON, ORVANTA_SESSION_BUS_CONFIG, runtime);
        environment = {"XDG_RUNTIME_DIR=" + runtime.string(),
                       "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(),
                       "XDG_DATA_HOME=" + (folder.Path() / "data").string(),
                       "XDG_STATE_HOME=" + (folder.Path() / "state").string(),
                       "XDG_CACHE_HOME=" + (folder.Path() / "cache").string(),
                       "DBUS_SESSION_BUS_ADDRESS=" + bus->Address(),
                       "GSETTINGS_BACKEND=memory",
                       "SDL_VIDEODRIVER=offscreen",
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
        ASSERT_TRUE(testsupport::WaitUntil([&] { return process.HasThread(kWatch) || ended(); },
                                           "the start-up's instance watch to start", kStartLimit));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !process.HasThread(kWatch) || ended(); },
                                           "the start-up's instance watch to end", kStartLimit));
        ASSERT_FALSE(ended()) << "the program ended during start-up:\n" << ReadFile(Errors(errors));
    }

    // Tells whoever holds the socket to close, trying again while the socket
    // changes hands, until somebody took the command or `gone` holds.
    testing::AssertionResult TellToClose(const std::function<bool()>& gone) const
    {
        return testsupport::WaitUntil(
            [&] { return win::SendInstanceCommand(Socket(), win::InstanceCommand::Close, 2s) || gone(); },
            "an instance to take the close command", kStartLimit);
    }

    // Starts the program and waits until it has claimed the instance
    // socket, which it does before it loads its scene.
    void StartClaiming(Process& process, const char* errors)
    {
        ASSERT_TRUE(process.Started());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(Socket()) || !process.Running(); },
                                           "the program to claim the instance socket", kStartLimit));
        ASSERT_TRUE(process.Running()) << "the program ended during start-up:\n" << ReadFile(Errors(errors));
    }

    Folder folder;
    std::filesystem::path runtime;
    std::optional<PrivateSessionBus> bus;  // declared after the folder it listens in, so stopped first
    std::vector<std::string> environment;
};

} // namespace orvanta_process_test
