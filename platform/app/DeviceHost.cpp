/*
 * Runs the device host on SDL. It keeps the window's surface, makes an OpenGL 3.3 core context on
 * it, and wraps that context in callbacks that gfx::Device uses to make it current, swap, read the
 * drawable size and open shared contexts for other threads. CreateDevice runs isDeviceAcceptable
 * and modifyDeviceSettings before anything is stored, then deviceCreated and deviceReset.
 * objectsReset_ makes each deviceLost follow a deviceReset that ran. Render3DEnvironment first
 * recovers a lost or resized device, backing off after failed resets, then runs frameMove,
 * frameRender, the present and framePresented.
 */
#include "platform/app/DeviceHost.h"

#include <SDL.h>

#include <algorithm>

namespace app {

namespace {

// The texture-stage operations the fixed-function pipeline carries out.
constexpr std::uint32_t kTextureOpCaps = TexOpCaps::Disable | TexOpCaps::SelectArg1 | TexOpCaps::SelectArg2 |
                                         TexOpCaps::Modulate | TexOpCaps::BumpEnvMap;

// Only these two formats count as colour targets in CheckDeviceFormat, both for render-target
// textures and for plain surfaces.
bool IsColorFormat(gfx::Format format)
{
    return format == gfx::Format::A8R8G8B8 || format == gfx::Format::X8R8G8B8;
}

// A context sharing the drawing context's objects, for another thread: it
// has a hidden window of its own, since a window's surface may be current
// on one thread only.
class SdlSharedContext final : public gfx::SharedContext {
public:
    // Made while the drawing context is current, which it leaves current.
    static std::unique_ptr<SdlSharedContext> Create()
    {
        // Read before anything is made, because SDL_GL_CreateContext leaves the new context
        // current; both are made current again afterwards.
        SDL_Window* drawingWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext drawing = SDL_GL_GetCurrentContext();
        // With no current context there is nothing to share objects with, so no window is made.
        if (!drawing)
            return nullptr;
        auto made = std::unique_ptr<SdlSharedContext>(new SdlSharedContext);
        // A hidden 1x1 window, used only to give the new context a surface of its own.
        made->window_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Returning here destroys `made`, whose destructor skips the null context and window.
        if (!made->window_)
            return nullptr;
        // SDL keeps GL attributes until they are changed, so sharing is switched off again at
        // once; otherwise a later SDL_GL_CreateContext would also share with whatever is current.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        made->context_ = SDL_GL_CreateContext(made->window_);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        // Done before the null check, so the drawing context is current again whether or not the
        // new one was made.
        SDL_GL_MakeCurrent(drawingWindow, drawing);
        if (!made->context_)
            return nullptr;
        return made;
    }

    // The context is deleted before the window it was made on.
    ~SdlSharedContext() override
    {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // SDL returns 0 on success, so any error gives false.
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    // Called last on its thread, which SDL did not start: SDL's storage for
    // the thread (its current window and context) goes with it.
    void ReleaseCurrent() override
    {
        // Detaches the context first, so that SDL_TLSCleanup runs with no context bound on this
        // thread.
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_TLSCleanup();
    }

private:
    SdlSharedContext() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace

// An OpenGL 3.3 core context on the window's surface.
struct DeviceHost::GlContext {
    // Not owned here: the destructor deletes only the context, and the window belongs to the
    // surface that DeviceHost holds.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    ~GlContext()
    {
        if (context)
            SDL_GL_DeleteContext(context);
    }

    static std::unique_ptr<GlContext> Create(SDL_Window* window, std::string* error)
    {
        // These attributes apply to the next context made, so they must be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        auto made = std::make_unique<GlContext>();
        made->window = window;
        made->context = SDL_GL_CreateContext(window);
        // `error` must not be null; the message carries SDL's last error text.
        if (!made->context) {
            *error = std::string("no OpenGL 3.3 core context on the window: ") + SDL_GetError();
            return nullptr;
        }
        return made;
    }

    // The lambdas capture raw handles, so the returned context is only usable while this GlContext
    // lives. DeviceHost destroys device_ before context_.
    std::unique_ptr<gfx::Context> DeviceContext() const
    {
        SDL_Window* target = window;
        SDL_GLContext gl = context;
        return std::make_unique<gfx::WindowContext>(gfx::WindowContext::Callbacks{
            [target, gl] { return SDL_GL_MakeCurrent(target, gl) == 0; },
            [target] { SDL_GL_SwapWindow(target); },
            [target](std::uint32_t* width, std::uint32_t* height) {
                // A negative size from SDL is clamped to 0 before it is converted to unsigned.
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(target, &w, &h);
                *width = static_cast<std::uint32_t>(std::max(w, 0));
                *height = static_cast<std::uint32_t>(std::max(h, 0));
            },
            []() -> std::unique_ptr<gfx::SharedContext> { return SdlSharedContext::Create(); },
        });
    }
};

DeviceHost::DeviceHost(FrameTimer::Clock clock) : timer_(std::move(clock)) {}

// Goes through Shutdown, so deviceLost runs here when deviceReset had run.
DeviceHost::~DeviceHost() { Shutdown(); }

// Stores the reason for LastError and passes the code through, so callers can write `return
// Fail(...)`.
HRESULT DeviceHost::Fail(HRESULT code, std::string message)
{
    lastError_ = std::move(message);
    return code;
}

HRESULT DeviceHost::Init()
{
    std::string error;
    return win::SdlVideo::Start(&error) ? S_OK : Fail(kErrorNoCompatibleDevices, error);
}

HRESULT DeviceHost::SetWindow(win::WindowSystem& windows, win::HWND window)
{
    // The context is tied to the current surface, so the window cannot change while a device
    // exists.
    if (device_)
        return Fail(gfx::kInvalidCall, "the device already renders into a window");
    std::shared_ptr<win::NativeWindow> surface = windows.GetNativeWindow(window);
    if (!surface)
        return Fail(E_INVALIDARG, "the window has no on-screen surface to render into");
    // Both are stored only after the surface is found, so a failed call keeps the previous window.
    window_ = window;
    surface_ = std::move(surface);
    return S_OK;
}

HRESULT DeviceHost::CheckDeviceFormat(std::uint32_t adapterOrdinal, DeviceType deviceType, gfx::Format adapterFormat,
                                      std::uint32_t usage, gfx::ResourceType resourceType,
                                      gfx::Format checkFormat) const
{
    // Only adapter 0, of type Hal, exists; anything else is an invalid call rather than "not
    // available".
    if (adapterOrdinal != 0 || deviceType != DeviceType::Hal)
        return gfx::kInvalidCall;
    if (adapterFormat != gfx::Format::X8R8G8B8)
        return gfx::kNotAvailable;
    const bool renderTarget = (usage & gfx::Usage::RenderTarget) != 0;
    const bool depthStencil = (usage & gfx::Usage::DepthStencil) != 0;
    bool supported = false;
    // Textures: never depth-stencil; the format must be a texture format; render targets must also
    // be colour formats. Surfaces: D24S8 for depth-stencil, otherwise a colour format. Other
    // resource types are refused. For example, a V8U8 texture passes without RenderTarget usage
    // when gfx::IsTextureFormat accepts it, but fails with that usage.
    if (resourceType == gfx::ResourceType::Texture)
        supported = !depthStencil && gfx::IsTextureFormat(checkFormat) && (!renderTarget || IsColorFormat(checkFormat));
    else if (resourceType == gfx::ResourceType::Surface)
        supported = depthStencil ? checkFormat == gfx::Format::D24S8 : IsColorFormat(checkFormat);
    return supported ? S_OK : gfx::kNotAvailable;
}

HRESULT DeviceHost::CreateDevice(bool windowed, int width, int height)
{
    if (device_)
        return Fail(gfx::kInvalidCall, "the device exists already");
    if (!surface_)
        return Fail(gfx::kInvalidCall, "no window to render into");
    std::string error;
    // The context is made first; if a later step fails it is destroyed on return and no member has
    // changed.
    std::unique_ptr<GlContext> context = GlContext::Create(surface_->Sdl(), &error);
    if (!context)
        return Fail(kErrorNoCompatibleDevices, error);

    // Filled in before isDeviceAcceptable so the callback sees the caps this device reports.
    caps_ = DeviceCaps{0, DeviceType::Hal, kTextureOpCaps};
    DeviceSettings settings;
    settings.windowed = windowed;
    // A negative size is clamped to 0, which makes the back buffer take the window's size.
    settings.presentParameters.backBufferWidth = static_cast<std::uint32_t>(std::max(width, 0));
    settings.presentParameters.backBufferHeight = static_cast<std::uint32_t>(std::max(height, 0));
    // Both callbacks are optional; a missing one accepts.
    if (callbacks_.isDeviceAcceptable &&
        !callbacks_.isDeviceAcceptable(caps_, settings.adapterFormat, settings.presentParameters.backBufferFormat,
                                       settings.windowed))
        return Fail(kErrorNoCompatibleDevices, "the device was not accepted");
    if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(settings))
        return Fail(kErrorCreatingDevice, "the device settings were refused");
    // The window is a desktop window: it cannot take the screen over.
    if (!settings.windowed)
        return Fail(kErrorNoCompatibleDevices, "only windowed devices can be made");
    // Not every driver lets the interval be chosen (the offscreen one does
    // not); frames are then shown as the driver does.
    SDL_GL_SetSwapInterval(settings.presentationInterval == PresentInterval::Immediate ? 0 : 1);

    // On failure the local context is destroyed on return, and the host keeps no device.
    std::unique_ptr<gfx::Device> device =
        gfx::Device::Create(context->DeviceContext(), settings.presentParameters, &error);
    if (!device)
        return Fail(kErrorCreatingDevice, "the device cannot be made: " + error);
    // Stored only once the device exists, so a failed CreateDevice can be called again.
    context_ = std::move(context);
    device_ = std::move(device);
    settings_ = settings;
    deviceLost_ = false;
    // Time 0 is the moment the device is made.
    timer_.Reset();

    if (callbacks_.deviceCreated) {
        // objectsReset_ is still false here, so the Shutdown below does not run deviceLost for a
        // create that failed.
        const HRESULT created = callbacks_.deviceCreated(*device_, BackBufferDesc());
        if (FAILED(created)) {
            Shutdown();
            return Fail(kErrorCreatingDeviceObjects, "the device-created callback failed");
        }
    }
    if (callbacks_.deviceReset) {
        const HRESULT reset = callbacks_.deviceReset(*device_, BackBufferDesc());
        if (FAILED(reset)) {
            Shutdown();
            return Fail(kErrorResettingDeviceObjects, "the device-reset callback failed");
        }
    }
    // Set only after both callbacks succeed; from now on Reset3DEnvironment and Shutdown run
    // deviceLost first.
    objectsReset_ = true;
    return S_OK;
}

gfx::SurfaceDesc DeviceHost::BackBufferDesc() const
{
    gfx::SurfaceDesc desc;
    // Requires device_; each caller checks for it or runs only while a device exists.
    device_->GetBackBufferDesc(&desc);
    return desc;
}

bool DeviceHost::WindowSizeChanged() const
{
    // A back buffer of a fixed size stays as it is asked.
    if (settings_.presentParameters.backBufferWidth != 0 || settings_.presentParameters.backBufferHeight != 0)
        return false;
    // SDL_GL_GetDrawableSize gives pixels, which can differ from the window size on high-DPI
    // displays; the back buffer is compared in pixels.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(surface_->Sdl(), &width, &height);
    // A minimised or zero-sized window reports no change, so the device is never reset to an empty
    // back buffer.
    if (width <= 0 || height <= 0)
        return false;
    const gfx::SurfaceDesc desc = BackBufferDesc();
    // For example, an 800x600 back buffer with a 1024x768 drawable gives true.
    return desc.width != static_cast<std::uint32_t>(width) || desc.height != static_cast<std::uint32_t>(height);
}

HRESULT DeviceHost::Reset3DEnvironment()
{
    // Skipped on a retry after a failed reset, since deviceLost already ran and deviceReset did
    // not run since.
    if (objectsReset_) {
        // Cleared first: a deviceLost that throws is not run a second time.
        objectsReset_ = false;
        if (callbacks_.deviceLost)
            callbacks_.deviceLost();
    }
    const HRESULT reset = device_->Reset(settings_.presentParameters);
    // kInvalidCall means resources in the default pool are still held; other failures are reported
    // as "not yet".
    if (FAILED(reset))
        return Fail(kErrorResettingDevice, reset == gfx::kInvalidCall
                                               ? "the device cannot be reset while default-pool resources are held"
                                               : "the device cannot be reset yet");
    // Cleared once the device itself is reset, even if deviceReset then fails. objectsReset_ stays
    // false, so the retry does not run deviceLost again.
    deviceLost_ = false;
    resetRequested_ = false;
    if (callbacks_.deviceReset) {
        const HRESULT objects = callbacks_.deviceReset(*device_, BackBufferDesc());
        if (FAILED(objects))
            return Fail(kErrorResettingDeviceObjects, "the device-reset callback failed");
    }
    objectsReset_ = true;
    return S_OK;
}

bool DeviceHost::ResetWhenDue()
{
    // The monotonic clock is read directly, so the back-off keeps running while the frame time is
    // paused.
    const std::chrono::nanoseconds now = timer_.Now();
    // A zero pause means no failure is pending, so the reset is tried at once.
    if (resetRetry_.count() > 0 && now < resetRetryAt_)
        return false;
    if (SUCCEEDED(Reset3DEnvironment())) {
        resetRetry_ = std::chrono::nanoseconds{0};
        resetFailureTold_ = false;
        return true;
    }
    // Someone still holds what the reset needs released: try again later,
    // less often the longer it lasts, and say so once rather than at every
    // step.
    resetRetry_ = resetRetry_.count() == 0 ? std::chrono::nanoseconds(kFirstResetRetry)
                                           : std::min<std::chrono::nanoseconds>(2 * resetRetry_, kLongestResetRetry);
    // The pause goes 50, 100, 200, 400, 800, 1600 ms, then stays at 2000 ms until a reset
    // succeeds.
    resetRetryAt_ = now + resetRetry_;
    // Reported once per run of failures; a successful reset clears the flag, so the next run is
    // reported again.
    if (!resetFailureTold_ && callbacks_.resetFailed)
        callbacks_.resetFailed(lastError_);
    resetFailureTold_ = true;
    return false;
}

void DeviceHost::Render3DEnvironment()
{
    if (!device_)
        return;
    if (deviceLost_) {
        const HRESULT level = device_->TestCooperativeLevel();
        if (level == gfx::kDeviceLost)
            return; // not yet: the caller backs off and tries again
        // kDeviceNotReset tries a reset, and any other level clears the flag at once. A reset
        // still in back-off keeps the device lost.
        if (level == gfx::kDeviceNotReset && !ResetWhenDue())
            return;
        deviceLost_ = false;
    }
    // A failed reset marks the device lost, so the next step goes through TestCooperativeLevel
    // before trying again.
    if ((WindowSizeChanged() || resetRequested_) && !ResetWhenDue()) {
        deviceLost_ = true;
        return;
    }

    double time = 0;
    float elapsed = 0;
    // elapsed is 0 while the timer is stopped.
    timer_.GetTimeValues(&time, &elapsed);
    // frameMove runs even while rendering is paused; only the render and the present are skipped.
    if (callbacks_.frameMove)
        callbacks_.frameMove(time, elapsed);
    // The callbacks may have shut the device down.
    if (!device_ || renderingPaused_)
        return;
    if (callbacks_.frameRender)
        callbacks_.frameRender(*device_, time, elapsed);
    // device_ is checked again, since frameRender may have shut the device down.
    if (device_ && device_->Present() == gfx::kDeviceLost)
        deviceLost_ = true;
    // Not called for a frame whose present lost the device.
    if (device_ && !deviceLost_ && callbacks_.framePresented)
        callbacks_.framePresented(*device_);
}

void DeviceHost::Shutdown()
{
    if (!device_)
        return;
    // Same guard as in Reset3DEnvironment: deviceLost runs only if deviceReset ran since the last
    // deviceLost.
    if (objectsReset_) {
        objectsReset_ = false;
        if (callbacks_.deviceLost)
            callbacks_.deviceLost();
    }
    // The device goes before the context whose callbacks it uses. surface_ stays, so CreateDevice
    // can run again on the same window.
    device_.reset();
    context_.reset();
    deviceLost_ = false;
    resetRequested_ = false;
}

void DeviceHost::Pause(bool pauseTime, bool pauseRendering)
{
    // Both flags are applied on every call: passing false restarts the timer and resumes
    // rendering.
    if (pauseTime)
        timer_.Stop();
    else
        timer_.Start();
    renderingPaused_ = pauseRendering;
}

void DeviceHost::SimulateDeviceLost()
{
    // Does nothing when there is no device.
    if (device_)
        device_->ForceDeviceLost();
}

void DeviceHost::SimulateDeviceRestored()
{
    if (device_)
        device_->AllowReset();
}

} // namespace app
