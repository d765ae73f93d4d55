#pragma once
// A server a test starts for the programs it tests (an X server, a session
// bus): its standard error is discarded, and it writes one line on a pipe
// once it takes connections (Xvfb's -displayfd, dbus-daemon's
// --print-address), which Start waits for. It is stopped, and waited for,
// with the object, so it never outlives the test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testserver {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts args[0] with the arguments that follow, where `kPipe` in an
    // argument stands for the number of the pipe it writes on. The line it
    // writes within thirty seconds; nothing (and the server stopped) when it
    // does not start or writes none.
    static constexpr const char* kPipe = "{pipe}";
    std::optional<std::string> Start(std::vector<std::string> args)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return std::nullopt;
        const std::string fd = std::to_string(pipeFds[1]);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            if (const auto at = arg.find(kPipe); at != std::string::npos)
                arg.replace(at, std::string(kPipe).size(), fd);
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        std::string line;
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        pollfd readable{pipeFds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&readable, 1, MillisecondsUntil(end)) > 0) {
            char c = 0;
            if (read(pipeFds[0], &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        close(pipeFds[0]);
        if (line.empty()) {
            Stop();
            return std::nullopt;
        }
        return line;
    }

    // Asks the server to end; one that has not ended within a few seconds
    // is killed.
    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + kStopLimit;
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }

private:
    static constexpr std::chrono::seconds kStartLimit{30};
    static constexpr std::chrono::seconds kStopLimit{10};

    static int MillisecondsUntil(std::chrono::steady_clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    pid_t pid_ = -1;
};

} // namespace testserver
