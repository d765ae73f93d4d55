#include "platform/win/DesktopWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace win {

namespace {

// Ignores the errors of one connection while it lives; the process has one
// error handler, shared with SDL and the toolkit, which get theirs as before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display)
    {
        XSync(display_, False);
        State().display = display_;
        State().previous = XSetErrorHandler(Handler);
    }
    ~ErrorTrap()
    {
        XSync(display_, False);
        XSetErrorHandler(State().previous);
        State() = {};
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    struct Trapped {
        Display* display = nullptr;
        XErrorHandler previous = nullptr;
    };
    static Trapped& State()
    {
        static Trapped state;
        return state;
    }
    static int Handler(Display* display, XErrorEvent* error)
    {
        if (display == State().display)
            return 0;
        return State().previous ? State().previous(display, error) : 0;
    }

    Display* display_;
};

template <typename T>
struct XFreeDeleter {
    void operator()(T* data) const { XFree(data); }
};

std::vector<Window> ChildrenOf(Display* display, Window window, Window* parent)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, window, &root, &up, &children, &count)) {
        list.assign(children, children + count);
        if (children)
            XFree(children);
    }
    if (parent)
        *parent = up;
    return list;
}

} // namespace

std::unique_ptr<DesktopWatch> DesktopWatch::Open(MainLoop& loop, std::function<void()> displayChanged,
                                                 const char* display)
{
    Display* connection = XOpenDisplay(display);
    if (!connection)
        return nullptr;
    return std::unique_ptr<DesktopWatch>(new DesktopWatch(loop, connection, std::move(displayChanged)));
}

DesktopWatch::DesktopWatch(MainLoop& loop, _XDisplay* display, std::function<void()> displayChanged)
    : loop_(loop),
      display_(display),
      root_(DefaultRootWindow(display)),
      displayChanged_(std::move(displayChanged)),
      typeAtom_(XInternAtom(display, "_NET_WM_WINDOW_TYPE", False)),
      desktopAtom_(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False))
{
    // Top-level windows mapped, moved in the stack or reparented, and the
    // root window itself resized.
    XSelectInput(display_, root_, SubstructureNotifyMask | StructureNotifyMask);
    int errorBase = 0;
    if (XRRQueryExtension(display_, &randrEventBase_, &errorBase))
        XRRSelectInput(display_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    else
        randrEventBase_ = -1;
    XFlush(display_);
    readSource_ = loop_.AddReadWatch(ConnectionNumber(display_), MainLoop::kPriorityMessages, [this] {
        DrainEvents();
        return true;
    });
}

DesktopWatch::~DesktopWatch()
{
    remapSource_.Reset();
    checkSource_.Reset();
    readSource_.Reset();
    XCloseDisplay(display_);
}

void DesktopWatch::Keep(std::uint64_t window)
{
    if (window && std::find(kept_.begin(), kept_.end(), window) == kept_.end())
        kept_.push_back(window);
    ScheduleStackingCheck();
}

void DesktopWatch::Forget(std::uint64_t window)
{
    std::erase(kept_, window);
    if (remapping_ == window) {
        remapping_ = 0;
        remapSource_.Reset();
    }
}

void DesktopWatch::DrainEvents()
{
    // Xlib also queues events that arrive while it waits for a reply, so
    // the queue is emptied, not only what the descriptor has.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
    }
}

void DesktopWatch::Handle(const _XEvent& event)
{
    if (randrEventBase_ >= 0 &&
        (event.type == randrEventBase_ + RRScreenChangeNotify || event.type == randrEventBase_ + RRNotify)) {
        displayChanged_();
        return;
    }
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.window == root_) {
            displayChanged_();
            return;
        }
        // Menus and tooltips come and go above everything: they never
        // change where the wallpaper belongs.
        if (!event.xconfigure.override_redirect)
            ScheduleStackingCheck();
        return;
    case MapNotify:
        if (!event.xmap.override_redirect)
            ScheduleStackingCheck();
        return;
    case ReparentNotify:
        if (remapping_ && event.xreparent.window == remapping_ && event.xreparent.parent == root_)
            MapWithdrawn();
        ScheduleStackingCheck();
        return;
    case UnmapNotify:
    case CirculateNotify:
    case DestroyNotify:
        ScheduleStackingCheck();
        return;
    default:
        return;
    }
}

bool DesktopWatch::MayAsk()
{
    const auto now = std::chrono::steady_clock::now();
    while (!asked_.empty() && now - asked_.front() >= kAskWindow)
        asked_.pop_front();
    if (asked_.size() >= kAsksPerWindow)
        return false;
    asked_.push_back(now);
    return true;
}

void DesktopWatch::ScheduleStackingCheck(std::chrono::milliseconds after)
{
    if (kept_.empty() || checkSource_)
        return;
    checkSource_ = loop_.AddTimeout(after, MainLoop::kPriorityMessages, [this] {
        checkSource_.Reset();
        KeepStacking();
        return false;
    });
}

void DesktopWatch::KeepStacking()
{
    {
        ErrorTrap trap(display_);
        for (const std::uint64_t window : kept_) {
            const std::uint64_t topLevel = TopLevelOf(window);
            if (!topLevel)
                continue;
            const std::vector<StackedWindow> stack = ReadStack(topLevel);
            const StackingMove move = PlaceKeptWindow(stack);
            if (!move.needed)
                continue;
            if (!MayAsk()) {
                ScheduleStackingCheck(kAskWindow);
                continue;
            }
            Restack(window, topLevel, move.above);
        }
    }
    // What the requests above brought in is looked at now.
    DrainEvents();
}

std::uint64_t DesktopWatch::TopLevelOf(std::uint64_t window)
{
    // A reparenting window manager puts the window in a frame: the frame is
    // what sits in the root window's stack.
    for (int depth = 0; window && depth < 8; ++depth) {
        Window parent = 0;
        ChildrenOf(display_, window, &parent);
        if (!parent)
            return 0;
        if (parent == root_)
            return window;
        window = parent;
    }
    return 0;
}

std::vector<StackedWindow> DesktopWatch::ReadStack(std::uint64_t keptTopLevel)
{
    std::vector<StackedWindow> stack;
    for (const Window child : ChildrenOf(display_, root_, nullptr)) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, child, &attributes))
            continue;
        // Unmapped, invisible (input-only) and unmanaged windows (menus,
        // tooltips, a window manager's own helpers) do not count.
        if (attributes.map_state != IsViewable || attributes.c_class == InputOnly || attributes.override_redirect)
            continue;
        const bool kept = child == keptTopLevel;
        stack.push_back({child, !kept && IsDesktopWindow(child, 0), kept});
    }
    return stack;
}

bool DesktopWatch::IsDesktopWindow(std::uint64_t window, int depth)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, typeAtom_, 0, 32, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32) {
        const std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> owned(data);
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        return std::find(atoms, atoms + count, desktopAtom_) != atoms + count;
    }
    if (data)
        XFree(data);
    // A frame holds the program's window a level or two down.
    if (depth >= 2)
        return false;
    for (const Window child : ChildrenOf(display_, window, nullptr)) {
        if (IsDesktopWindow(child, depth + 1))
            return true;
    }
    return false;
}

void DesktopWatch::Restack(std::uint64_t window, std::uint64_t topLevel, std::uint64_t above)
{
    if (topLevel == window) {
        XWindowChanges changes{};
        changes.sibling = above;
        changes.stack_mode = above ? Above : Below;
        XConfigureWindow(display_, window, CWStackMode | (above ? CWSibling : 0u), &changes);
        return;
    }
    // In a frame: window managers differ in the restacking requests they
    // take from a desktop window (xfwm4 takes none), but each puts a window
    // it is given to manage on top of its layer, the desktop windows'. The
    // window is withdrawn and mapped again once the manager has let it go.
    if (remapping_)
        return;
    remapping_ = window;
    XUnmapWindow(display_, window);
    XFlush(display_);
    remapSource_ = loop_.AddTimeout(kRemapLimit, MainLoop::kPriorityMessages, [this] {
        MapWithdrawn();
        return false;
    });
}

void DesktopWatch::MapWithdrawn()
{
    const std::uint64_t window = remapping_;
    remapping_ = 0;
    remapSource_.Reset();
    if (!window || std::find(kept_.begin(), kept_.end(), window) == kept_.end())
        return;
    XMapWindow(display_, window);
    XFlush(display_);
}

} // namespace win
