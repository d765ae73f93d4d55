#pragma once
// Whether a StatusNotifier host is there to show an indicator: the
// session's watcher (the bus name org.kde.StatusNotifierWatcher) is owned
// and says a host has registered with it. The watch follows the name as it
// comes, goes and changes hands (a panel that starts late or restarts) and
// the watcher's host signals; every question to the bus is asynchronous,
// answered in GLib's default main context, so nothing here waits.

#include <functional>

struct _GDBusConnection;
struct _GCancellable;
struct _GVariant;

namespace player {

class StatusNotifierWatch {
public:
    // `changed` is called whenever HostRegistered's answer changes.
    explicit StatusNotifierWatch(std::function<void()> changed);
    ~StatusNotifierWatch();
    StatusNotifierWatch(const StatusNotifierWatch&) = delete;
    StatusNotifierWatch& operator=(const StatusNotifierWatch&) = delete;

    bool HostRegistered() const { return hostRegistered_; }

private:
    void WatcherAppeared(_GDBusConnection* bus, const char* owner);
    void WatcherVanished();
    void AskWhetherHostRegistered();
    void Answered(_GVariant* reply);
    void SetHostRegistered(bool registered);
    void StopAsking();

    std::function<void()> changed_;
    unsigned nameWatch_ = 0;
    _GDBusConnection* bus_ = nullptr;
    unsigned signalSubscription_ = 0;
    _GCancellable* pendingQuestion_ = nullptr;
    bool hostRegistered_ = false;
};

} // namespace player
