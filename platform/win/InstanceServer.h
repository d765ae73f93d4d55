#pragma once
// The running instance's side of the instance socket, inside the main loop:
// it answers the socket once start-up has handed it over, and carries the
// commands out through its handler. Every connection is kept open until the
// server ends, so that a client sees the connection close when the
// instance is gone.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/win/Instance.h"
#include "platform/win/InstanceClaim.h"
#include "platform/win/MainLoop.h"
#include "platform/win/WindowTypes.h"

namespace win {

class WindowSystem;

class InstanceServer {
public:
    using Handler = std::function<void(InstanceCommand)>;

    // Serves the claimed socket from now on, taking over the connections of
    // `handover` and carrying out its commands first.
    static std::unique_ptr<InstanceServer> Serve(MainLoop& loop, InstanceSocket socket, Handler handler,
                                                 InstanceHandover handover = {});
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    std::size_t ConnectionCount() const;

private:
    struct State;
    explicit InstanceServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A handler that posts each command's message to `window`.
InstanceServer::Handler PostInstanceCommandsTo(WindowSystem& windows, HWND window);

} // namespace win
