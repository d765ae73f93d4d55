#include "platform/win/InstanceStartupWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/crt/ThreadStart.h"

namespace win {

namespace {

// After accepting failed for want of descriptors, how long the listener is
// left alone.
constexpr int kAcceptPauseMs = 1000;

// The thread's name as debuggers and /proc show it (15 characters at most):
// while it exists the instance is starting up.
constexpr const char* kThreadName = "instance-watch";

} // namespace

InstanceStartupWatch::InstanceStartupWatch(int listener, std::function<void()> onClose)
    : listener_(listener), onClose_(std::move(onClose)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!wake_)
        throw std::system_error(errno, std::generic_category(), "cannot make the start-up watch's wake-up");
    // Without its thread nothing answers during start-up: commands wait in
    // the socket for the main loop's server, a close among them.
    const auto start = [this] { thread_ = std::thread([this] { Run(); }); };
    crt::StartThreadOrGoOnWithout("answering other instances during start-up", start);
}

InstanceStartupWatch::~InstanceStartupWatch() { Stop(); }

void InstanceStartupWatch::Stop()
{
    if (!thread_.joinable())
        return;
    const std::uint64_t one = 1;
    while (write(wake_.Get(), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    thread_.join();
}

InstanceHandover InstanceStartupWatch::Finish()
{
    Stop();
    return std::move(held_);
}

void InstanceStartupWatch::Run()
{
    crt::NameThisThread(kThreadName);
    for (;;) {
        // The wake-up, the listener (left out while paused), the connections.
        std::vector<pollfd> watched{{wake_.Get(), POLLIN, 0}, {acceptPaused_ ? -1 : listener_, POLLIN, 0}};
        for (const InstanceConnection& connection : held_.connections)
            watched.push_back({connection.Fd(), POLLIN, 0});
        const int ready = poll(watched.data(), watched.size(), acceptPaused_ ? kAcceptPauseMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || watched[0].revents != 0)
            return;
        if (ready == 0)
            acceptPaused_ = false;
        std::vector<bool> readable;
        for (std::size_t i = 2; i < watched.size(); ++i)
            readable.push_back(watched[i].revents != 0);
        ReadConnections(readable);
        if (watched[1].revents != 0)
            Accept();
    }
}

void InstanceStartupWatch::Accept()
{
    AcceptedInstanceClients accepted =
        AcceptInstanceClients(listener_, kMaxInstanceConnections - held_.connections.size());
    for (UniqueFd& client : accepted.clients)
        held_.connections.emplace_back(std::move(client));
    acceptPaused_ = accepted.failed;
}

void InstanceStartupWatch::ReadConnections(const std::vector<bool>& readable)
{
    std::vector<InstanceCommand> commands;
    std::vector<InstanceConnection> open;
    for (std::size_t i = 0; i < held_.connections.size(); ++i) {
        InstanceConnection& connection = held_.connections[i];
        if (!readable[i] || connection.Read(commands))
            open.push_back(std::move(connection));
    }
    held_.connections = std::move(open);
    for (InstanceCommand command : commands) {
        if (command == InstanceCommand::Close)
            onClose_();
        else
            held_.commands.push_back(command);
    }
}

} // namespace win
