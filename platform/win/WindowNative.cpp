#include "platform/win/WindowNative.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/crt/HeapTuning.h"
#include "platform/crt/SoftwareRasteriser.h"

// Last: it brings Xlib's macros.
#include <SDL_syswm.h>

namespace win {

namespace {

bool& VideoStarted()
{
    static bool started = false;
    return started;
}

// Sets an SDL hint for the life of this object and puts the old value back.
class ScopedHint {
public:
    ScopedHint(const char* name, const char* value) : name_(name)
    {
        if (const char* old = SDL_GetHint(name))
            old_ = old;
        SDL_SetHint(name, value);
    }
    ~ScopedHint()
    {
        if (old_)
            SDL_SetHint(name_, old_->c_str());
        else
            SDL_ResetHint(name_);
    }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// The drivers of the displays the environment names, in SDL's own order of
// preference; empty when it names none.
std::string DisplayDrivers()
{
    std::string drivers;
    if (IsSet("DISPLAY"))
        drivers = "x11";
    if (IsSet("WAYLAND_DISPLAY"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

bool InitVideo(std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    if (error)
        *error = std::string("SDL video cannot start: ") + SDL_GetError();
    return false;
}

// A driver asked for by name (SDL_VIDEODRIVER) is taken as it is: the
// offscreen one is how the player runs headless on purpose. Otherwise only
// the drivers of a display the session has are tried: left to itself, SDL
// falls back to drivers that need no display (offscreen, dummy), and the
// wallpaper would play where nobody sees it.
bool InitVideoOnADisplay(std::string* error)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked)
        return InitVideo(error);
    const std::string drivers = DisplayDrivers();
    if (drivers.empty()) {
        if (error)
            *error = "neither DISPLAY nor WAYLAND_DISPLAY is set, and no SDL_VIDEODRIVER is asked for";
        return false;
    }
    ScopedHint onlyThese(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return InitVideo(error);
}

// Mapped on the server, whether or not an ancestor is.
bool IsMapped(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

// Unmapped, and a map that the window manager has not carried out yet is
// undone too: the manager withdraws the window when it comes to it.
void Withdraw(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    XWithdrawWindow(display, window, XScreenNumberOfScreen(attributes.screen));
    XSync(display, False);
}

} // namespace

bool SdlVideo::Start(std::string* error)
{
    if (VideoStarted())
        return true;
    // A wallpaper must never keep the screen saver away, which SDL does by
    // default for its windows.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Before SDL loads the GL driver.
    crt::KeepSoftwareRasterisingOnCallingThread();
    crt::KeepLargeBlocksInTheirOwnMappings();
    if (!InitVideoOnADisplay(error))
        return false;
    // Held for good, so that destroying the last GL window does not unload
    // the GL library (and with it the driver). Without GL the windows that
    // need it fail when they are made, with SDL's reason.
    SDL_GL_LoadLibrary(nullptr);
    VideoStarted() = true;
    return true;
}

bool SdlVideo::Running() { return VideoStarted(); }

bool SdlVideo::IsX11()
{
    const char* driver = VideoStarted() ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::string_view(driver) == "x11";
}

NativeWindow::NativeWindow(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {}

std::unique_ptr<NativeWindow> NativeWindow::CreateDesktop(const Params& params, std::string* error)
{
    if (!SdlVideo::Start(error))
        return nullptr;
    // The window type is read when the window is made; other windows keep
    // the usual type.
    ScopedHint type(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                         (params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow(params.title.c_str(), params.rect.left, params.rect.top,
                                          std::max(params.rect.Width(), 1), std::max(params.rect.Height(), 1), flags);
    if (!window) {
        if (error)
            *error = std::string("SDL cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<NativeWindow>(new NativeWindow(window));
}

NativeWindow::~NativeWindow() { SDL_DestroyWindow(window_); }

// SDL keeps its own record of whether a window is shown, from the map and
// unmap notifications it reads, and skips a show or hide that its record
// says is done. The stacking watch withdraws the window and maps it again on
// a connection of its own, and SDL's record can end wrong either way (a map
// read after SDL's own withdrawal leaves it "shown" while unmapped; an unmap
// whose map SDL does not see leaves it "hidden" while mapped). On X, what
// the server says is what counts.
void NativeWindow::SetVisible(bool visible)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool onX = SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11;
    Display* display = onX ? info.info.x11.display : nullptr;
    const Window xWindow = onX ? info.info.x11.window : 0;
    if (!visible) {
        SDL_HideWindow(window_);
        if (onX)
            Withdraw(display, xWindow);
        return;
    }
    const bool wasShown = onX ? IsMapped(display, xWindow) : IsShown();
    SDL_ShowWindow(window_);
    if (!onX)
        return;
    if (!IsMapped(display, xWindow)) {
        // SDL took the window for shown: its record is put right first.
        SDL_HideWindow(window_);
        SDL_ShowWindow(window_);
    }
    // SDL maps a window raised, above every other: on X it goes to the
    // bottom at once, on SDL's own connection (a window manager keeps a
    // desktop-type window in its layer whatever is asked).
    if (!wasShown) {
        XLowerWindow(display, xWindow);
        // Done before anything else is drawn or asked of the server.
        XSync(display, False);
    }
}

void NativeWindow::SetRect(const RECT& rect)
{
    SDL_SetWindowPosition(window_, rect.left, rect.top);
    SDL_SetWindowSize(window_, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
}

bool NativeWindow::IsShown() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

std::uint64_t NativeWindow::X11Window() const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

RECT NativeWindow::Rect() const
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    return {x, y, x + width, y + height};
}

} // namespace win
