/*
 * Serves the claimed instance socket from the main loop. Serve builds a State, keeps the
 * handover's connections, watches the listener, and only then runs the handover's commands.
 * Accepted clients go into a map keyed by descriptor, each with its own read watch. A connection
 * whose read fails is erased, but the commands it yielded still go to the handler. When accepting
 * fails, the listener watch is dropped and a one-second timeout puts it back.
 */
#include "platform/win/InstanceServer.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/win/Window.h"

namespace win {

struct InstanceServer::State {
    struct Connection {
        InstanceConnection io;
        MainLoop::Source watch;
    };

    MainLoop& loop;
    Handler handler;
    InstanceSocket socket;
    MainLoop::Source acceptWatch;
    MainLoop::Source acceptRetry;
    std::map<int, Connection> connections;

    State(MainLoop& mainLoop, Handler onCommand, InstanceSocket claimed)
        : loop(mainLoop), handler(std::move(onCommand)), socket(std::move(claimed))
    {
    }

    ~State()
    {
        // Each connection and both listener sources are dropped explicitly here, so no callback
        // that captures this outlives the rest of the state, whatever the member order.
        connections.clear();
        acceptWatch.Reset();
        acceptRetry.Reset();
    }

    void Keep(InstanceConnection connection)
    {
        const int fd = connection.Fd();
        auto entry = connections.try_emplace(fd, Connection{std::move(connection), {}}).first;
        // The callback captures the descriptor, not an iterator, and Read looks it up again, so a
        // connection erased meanwhile is simply ignored.
        entry->second.watch = loop.AddReadWatch(fd, MainLoop::kPriorityMessages, [this, fd] {
            Read(fd);
            return true;
        });
    }

    void Accept()
    {
        // The limit passed is the room left under kMaxInstanceConnections.
        AcceptedInstanceClients accepted =
            AcceptInstanceClients(socket.Listener(), kMaxInstanceConnections - connections.size());
        for (UniqueFd& client : accepted.clients)
            Keep(InstanceConnection(std::move(client)));
        if (accepted.failed)
            PauseAccepting();
    }

    void WatchListener()
    {
        acceptWatch = loop.AddReadWatch(socket.Listener(), MainLoop::kPriorityMessages, [this] {
            Accept();
            return true;
        });
    }

    // Out of descriptors, the listener stays readable while accept fails:
    // stop watching it for a while instead of going round in the loop.
    void PauseAccepting()
    {
        acceptWatch.Reset();
        acceptRetry = loop.AddTimeout(std::chrono::seconds(1), MainLoop::kPriorityMessages, [this] {
            WatchListener();
            return false;
        });
    }

    void Read(int fd)
    {
        auto found = connections.find(fd);
        if (found == connections.end())
            return;
        std::vector<InstanceCommand> commands;
        // A failed read still leaves the commands read before it in commands, and Run carries them
        // out.
        if (!found->second.io.Read(commands))
            connections.erase(found);
        Run(commands);
    }

    // The handler runs last, on its own copy: nothing of this server is
    // touched after it.
    void Run(const std::vector<InstanceCommand>& commands) const
    {
        Handler run = handler;
        for (InstanceCommand command : commands)
            run(command);
    }
};

InstanceServer::InstanceServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

InstanceServer::~InstanceServer() = default;

std::size_t InstanceServer::ConnectionCount() const { return state_->connections.size(); }

std::unique_ptr<InstanceServer> InstanceServer::Serve(MainLoop& loop, InstanceSocket socket, Handler handler,
                                                      InstanceHandover handover)
{
    auto state = std::make_unique<State>(loop, std::move(handler), std::move(socket));
    for (InstanceConnection& connection : handover.connections)
        state->Keep(std::move(connection));
    state->WatchListener();
    // The handover's commands run before control goes back to the loop, so they come ahead of
    // anything read from the socket afterwards.
    state->Run(handover.commands);
    return std::unique_ptr<InstanceServer>(new InstanceServer(std::move(state)));
}

InstanceServer::Handler PostInstanceCommandsTo(WindowSystem& windows, HWND window)
{
    // The reference to windows is kept, so the WindowSystem must outlive the handler; both message
    // parameters are zero.
    return [&windows, window](InstanceCommand command) {
        windows.PostMessage(window, MessageForInstanceCommand(command), 0, 0);
    };
}

} // namespace win
