#pragma once
// Answers the claimed instance socket on a thread of its own while the main
// thread starts up. Loading the scene takes seconds, and a later instance
// must be able to close this one at any moment of it.
//
// "close" runs `onClose` at once, on the watch's thread: the program ends
// the process there, since the main thread may be deep in the load and
// nothing of start-up needs undoing that the system does not undo itself.
// "hide" and "show" are for the wallpaper, which start-up has not shown yet:
// they wait, and go to the main loop with the connections when start-up
// hands them over (Finish). The thread is named "instance-watch".
//
// Where the system gives no thread the watch does not run (reported once):
// the program still starts and plays, but a later instance cannot close it
// before its start-up ends; its close waits in the socket until then.

#include <functional>
#include <thread>

#include "platform/win/Instance.h"
#include "platform/win/UniqueFd.h"

namespace win {

class InstanceStartupWatch {
public:
    // Watches `listener` (a claimed socket's, which outlives the watch).
    InstanceStartupWatch(int listener, std::function<void()> onClose);
    ~InstanceStartupWatch();
    InstanceStartupWatch(const InstanceStartupWatch&) = delete;
    InstanceStartupWatch& operator=(const InstanceStartupWatch&) = delete;

    // Stops watching; what arrives from now on waits in the socket for the
    // server. Returns the connections held and the commands still to run.
    InstanceHandover Finish();

private:
    void Run();
    void Stop();
    void Accept();
    void ReadConnections(const std::vector<bool>& readable);

    int listener_;
    std::function<void()> onClose_;
    UniqueFd wake_;
    bool acceptPaused_ = false;
    InstanceHandover held_;
    std::thread thread_;
};

} // namespace win
