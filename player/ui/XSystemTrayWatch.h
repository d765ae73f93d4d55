#pragma once
// Whether an X system tray is there to take a GtkStatusIcon: some window
// owns the screen's _NET_SYSTEM_TRAY_S<n> selection. The watch follows the
// owner as trays come and go: a tray that starts announces itself to the
// root window (a MANAGER client message), and the owner's window is
// watched for its destruction, which frees the selection. The events come
// through GDK's event source, in GLib's default main context.

#include <functional>

namespace player {

class XSystemTrayWatch {
public:
    // Needs GTK initialised; outside X it never sees a tray. `changed` is
    // called whenever the owner changes.
    explicit XSystemTrayWatch(std::function<void()> changed);
    ~XSystemTrayWatch();
    XSystemTrayWatch(const XSystemTrayWatch&) = delete;
    XSystemTrayWatch& operator=(const XSystemTrayWatch&) = delete;

    bool HasTray() const { return owner_ != 0; }
    // Every X event that GDK reads comes here (through a GDK filter).
    void OnXEvent(const void* xEvent);

private:
    bool IsOwnerEvent(const void* xEvent) const;
    void FollowOwner();

    std::function<void()> changed_;
    void* display_ = nullptr; // the X display of GDK's default display
    unsigned long selection_ = 0;
    unsigned long manager_ = 0;
    unsigned long owner_ = 0;
    bool filtering_ = false;
};

} // namespace player
