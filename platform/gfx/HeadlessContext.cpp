/*
 * Creates an OpenGL 3.3 core context through EGL with no window, and further contexts that share
 * its objects. Create tries Mesa's surfaceless platform with no surface first, then the default
 * display with a 1x1 pbuffer, and keeps the first attempt for which MakeContext succeeds. Each
 * attempt's EGL handles live in an Egl record whose destructor releases them. A shared context
 * copies the display and config, uses the main context as its share context, and gets a pbuffer
 * only when the main context has one. CreateHeadlessDevice wraps the context in a Device and
 * prefixes any failure message with the step that failed.
 */
#include "platform/gfx/HeadlessContext.h"

#include <epoxy/egl.h>

#include "platform/crt/HeapTuning.h"
#include "platform/crt/SoftwareRasteriser.h"

namespace gfx {

// Owns the EGL handles of one context. `current` tells the destructor whether to release the
// context from the calling thread first, and SharedHeadlessContext keeps it up to date.
struct HeadlessContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    bool current = true; // made current on the creating thread

    ~Egl()
    {
        if (display == EGL_NO_DISPLAY)
            return;
        if (current)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        // The display is not terminated: EGL hands every caller the same
        // display for a platform, so terminating it here would pull it from
        // under any other context of this process.
    }
};

namespace {

// Requests an OpenGL 3.3 core profile; the main context and every shared context use the same
// attributes.
constexpr EGLint kContextAttributes[] = {
    EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE,
};

// Client extensions are queried on EGL_NO_DISPLAY, before any display exists.
bool HasClientExtension(const char* name)
{
    return epoxy_has_egl_extension(EGL_NO_DISPLAY, name);
}

// Returns EGL_NO_DISPLAY when either extension is missing, which MakeContext then treats as a
// failure without writing a message of its own.
EGLDisplay OpenSurfacelessDisplay()
{
    if (!HasClientExtension("EGL_MESA_platform_surfaceless") || !HasClientExtension("EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Initialises `display` and makes a core context on it, current with no
// surface or with a 1x1 pbuffer.
bool MakeContext(EGLDisplay display, bool usePbuffer, std::string* error, EGLConfig* configOut,
                 EGLSurface* surfaceOut, EGLContext* contextOut)
{
    // No message is written here, so `error` keeps what it held: "no EGL display" from Create, or
    // the previous attempt's reason.
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLint major = 0, minor = 0;
    // Initialising an already initialised display is harmless and counts nothing.
    if (!eglInitialize(display, &major, &minor)) {
        *error = "eglInitialize failed";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL has no desktop OpenGL";
        return false;
    }
    // Without a pbuffer the surface type is 0, so any config that renders desktop OpenGL
    // qualifies; only the first match is taken.
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, usePbuffer ? EGL_PBUFFER_BIT : 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        *error = "no EGL config for desktop OpenGL";
        return false;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *error = "eglCreateContext for OpenGL 3.3 core failed";
        return false;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (usePbuffer) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    }
    // Without a pbuffer both surfaces are EGL_NO_SURFACE and the context is made current with no
    // default framebuffer. On failure the context and any surface are destroyed here, because the
    // outputs are written only on success.
    if ((usePbuffer && surface == EGL_NO_SURFACE) || !eglMakeCurrent(display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        *error = "eglMakeCurrent failed";
        return false;
    }
    *configOut = config;
    *surfaceOut = surface;
    *contextOut = context;
    return true;
}

// A context sharing a headless one's objects, with a surface of its own
// where that one has one.
class SharedHeadlessContext final : public SharedContext {
public:
    explicit SharedHeadlessContext(std::unique_ptr<HeadlessContext::Egl> egl) : egl_(std::move(egl)) {}

    bool MakeCurrent() override
    {
        // The rendering API is the thread's own: releasing the context later
        // goes through it.
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        // Storing the result means ~Egl releases the context only when MakeCurrent succeeded and
        // ReleaseCurrent has not run since.
        egl_->current = eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
        return egl_->current;
    }
    void ReleaseCurrent() override
    {
        eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        egl_->current = false;
    }

private:
    std::unique_ptr<HeadlessContext::Egl> egl_;
};

} // namespace

std::unique_ptr<SharedContext> HeadlessContext::CreateSharedContext()
{
    // `current` starts false because the new context is not made current here. On either failure
    // below, the partly filled record is destroyed, and with it the context already created.
    auto shared = std::make_unique<Egl>();
    shared->current = false;
    shared->display = egl_->display;
    shared->config = egl_->config;
    // Passing the main context as the share context gives this one the same textures, buffers and
    // programs.
    shared->context = eglCreateContext(egl_->display, egl_->config, egl_->context, kContextAttributes);
    if (shared->context == EGL_NO_CONTEXT)
        return nullptr;
    // A pbuffer is made only when the main context has one, that is when the surfaceless attempt
    // failed.
    if (egl_->surface != EGL_NO_SURFACE) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        shared->surface = eglCreatePbufferSurface(egl_->display, egl_->config, pbufferAttributes);
        if (shared->surface == EGL_NO_SURFACE)
            return nullptr;
    }
    return std::make_unique<SharedHeadlessContext>(std::move(shared));
}

HeadlessContext::HeadlessContext(std::unique_ptr<Egl> egl) : egl_(std::move(egl)) {}

HeadlessContext::~HeadlessContext() = default;

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error)
{
    std::string ignored;
    std::string& message = error ? *error : ignored;
    // Preset so that a run in which no display opens still ends with a reason.
    message = "no EGL display";
    crt::KeepSoftwareRasterisingOnCallingThread();
    crt::KeepLargeBlocksInTheirOwnMappings();

    struct Attempt {
        bool surfaceless;
        bool pbuffer;
    };
    // The surfaceless attempt goes without a surface, and the fallback uses the default display
    // with a pbuffer. A failed attempt's Egl record is destroyed at the end of its iteration.
    for (const Attempt attempt : {Attempt{true, false}, Attempt{false, true}}) {
        auto egl = std::make_unique<Egl>();
        egl->display = attempt.surfaceless ? OpenSurfacelessDisplay() : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (MakeContext(egl->display, attempt.pbuffer, &message, &egl->config, &egl->surface, &egl->context))
            return std::unique_ptr<HeadlessContext>(new HeadlessContext(std::move(egl)));
    }
    message = "cannot create a headless OpenGL 3.3 core context: " + message;
    return nullptr;
}

bool HeadlessContext::MakeCurrent()
{
    return eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context);
}

std::unique_ptr<Device> CreateHeadlessDevice(const PresentParameters& parameters, std::string* error)
{
    // `reason` collects the message either way but is copied to `error` only when no device
    // results, so a successful call leaves `error` untouched.
    std::string reason;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::Create(&reason);
    std::unique_ptr<Device> device;
    if (!context)
        reason = "no headless OpenGL context: " + reason;
    else if (!(device = Device::Create(std::move(context), parameters, &reason)))
        reason = "no graphics device: " + reason;
    if (!device && error)
        *error = reason;
    return device;
}

std::unique_ptr<Device> CreateHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string* error)
{
    // Only the back-buffer size is set; every other parameter keeps PresentParameters' defaults.
    PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    return CreateHeadlessDevice(parameters, error);
}

} // namespace gfx
