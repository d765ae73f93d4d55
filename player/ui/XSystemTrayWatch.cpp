#include "player/ui/XSystemTrayWatch.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include <string>
#include <utility>

namespace player {

namespace {

Display* XDisplayOf(void* display) { return static_cast<Display*>(display); }

// Others (GTK's own tray icon among them) see the event too.
GdkFilterReturn FilterEvent(GdkXEvent* xEvent, GdkEvent*, gpointer watch)
{
    static_cast<XSystemTrayWatch*>(watch)->OnXEvent(xEvent);
    return GDK_FILTER_CONTINUE;
}

// A window may be gone by the time it is asked after: tried a few times.
constexpr int kOwnerTries = 3;

} // namespace

XSystemTrayWatch::XSystemTrayWatch(std::function<void()> changed) : changed_(std::move(changed))
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* xDisplay = GDK_DISPLAY_XDISPLAY(display);
    display_ = xDisplay;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(XDefaultScreen(xDisplay));
    selection_ = XInternAtom(xDisplay, selection.c_str(), False);
    manager_ = XInternAtom(xDisplay, "MANAGER", False);
    // A starting tray announces itself to the root window's structure listeners.
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_STRUCTURE_MASK));
    // Every window: the owner's window is not one of GDK's.
    gdk_window_add_filter(nullptr, FilterEvent, this);
    filtering_ = true;
    FollowOwner();
}

XSystemTrayWatch::~XSystemTrayWatch()
{
    if (filtering_)
        gdk_window_remove_filter(nullptr, FilterEvent, this);
}

void XSystemTrayWatch::OnXEvent(const void* xEvent)
{
    if (!IsOwnerEvent(xEvent))
        return;
    const unsigned long before = owner_;
    FollowOwner();
    if (owner_ != before)
        changed_();
}

// A tray announcing itself, or the current owner's window going away.
bool XSystemTrayWatch::IsOwnerEvent(const void* xEvent) const
{
    const auto& event = *static_cast<const XEvent*>(xEvent);
    if (event.type == ClientMessage)
        return event.xclient.message_type == manager_ && static_cast<unsigned long>(event.xclient.data.l[1]) == selection_;
    return event.type == DestroyNotify && owner_ != 0 && event.xdestroywindow.window == owner_;
}

// The owner now, with its window watched for its end. An owner gone again
// before the watch is set gives an X error, expected here: the owner is
// then asked for anew.
void XSystemTrayWatch::FollowOwner()
{
    Display* xDisplay = XDisplayOf(display_);
    GdkDisplay* display = gdk_x11_lookup_xdisplay(xDisplay);
    for (int attempt = 0; attempt < kOwnerTries; ++attempt) {
        gdk_x11_display_error_trap_push(display);
        owner_ = XGetSelectionOwner(xDisplay, selection_);
        if (owner_ != None)
            XSelectInput(xDisplay, owner_, StructureNotifyMask);
        if (gdk_x11_display_error_trap_pop(display) == 0)
            return;
    }
    owner_ = None;
}

} // namespace player
