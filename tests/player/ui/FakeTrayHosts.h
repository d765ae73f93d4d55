#pragma once
// Tray hosts that a test starts, stops and starts again, as a desktop panel
// comes up late at login or restarts:
//  - FakeXSystemTray owns the X tray selection (_NET_SYSTEM_TRAY_S<n>) on a
//    connection of its own, announces itself as a tray manager does, and
//    counts the dock requests that icons send it;
//  - FakeStatusNotifierWatcher owns the StatusNotifier watcher's bus name on
//    a session-bus connection of its own, served by a thread with its own
//    GLib context (so that nothing the program under test does on the main
//    thread can wait on it), and counts the items registered with it.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;
struct _GMainContext;
struct _GMainLoop;
struct _GDBusConnection;
struct _GDBusNodeInfo;

namespace traytest {

class FakeXSystemTray {
public:
    // Connects to $DISPLAY; Connected() is false without one.
    FakeXSystemTray();
    ~FakeXSystemTray();
    FakeXSystemTray(const FakeXSystemTray&) = delete;
    FakeXSystemTray& operator=(const FakeXSystemTray&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // Takes the selection with a new window and tells the root window's
    // listeners, as a tray manager does when it starts.
    void Start();
    // The tray goes away: its window is destroyed, which frees the selection.
    void Stop();
    // Dock requests received so far (reads what has arrived).
    int DockRequests();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long selection_ = 0;
    unsigned long manager_ = 0;
    unsigned long opcode_ = 0;
    int dockRequests_ = 0;
};

class FakeStatusNotifierWatcher {
public:
    // Connects to the session bus; Connected() is false without one.
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();
    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    // Owns the watcher's name; `hostRegistered` is what it says of hosts.
    void Start(bool hostRegistered);
    // A host registers: the property turns true and the signal is sent.
    void RegisterHost();
    // Gives the name up, as a watcher does when its panel ends.
    void Stop();
    // Whether the name is owned now (the bus confirmed it).
    bool Owned() const { return owned_; }
    // RegisterStatusNotifierItem calls received so far.
    int ItemsRegistered() const { return itemsRegistered_; }

private:
    void RunOnThread(void (*work)(FakeStatusNotifierWatcher&));
    static void OwnName(FakeStatusNotifierWatcher& self);
    static void EmitHostRegistered(FakeStatusNotifierWatcher& self);
    static void UnownName(FakeStatusNotifierWatcher& self);

    _GMainContext* context_ = nullptr;
    _GMainLoop* loop_ = nullptr;
    _GDBusConnection* connection_ = nullptr;
    _GDBusNodeInfo* introspection_ = nullptr;
    unsigned objectId_ = 0;
    unsigned ownerId_ = 0;
    std::atomic<bool> hostRegistered_ = false;
    std::atomic<bool> owned_ = false;
    std::atomic<int> itemsRegistered_ = 0;
    std::thread thread_;
};

} // namespace traytest
