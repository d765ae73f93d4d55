/*
 * Renders one frame of a document without a window and reads it back as pixels. RenderHeadless
 * checks the options, installs the document classes and resource finders, and makes an off-screen
 * device that stays the resource device for the whole call. It then plays the scene through a
 * WallpaperPlayer at fixed time steps in Play and copies the back buffer into `frame`. Every
 * failure returns false with a message in `error`, including exceptions thrown while loading or
 * playing. WriteFramePng saves such a frame as a PNG file.
 */
#include "player/HeadlessRender.h"

#include <exception>
#include <new>

#include "objectmodel/DocumentError.h"
#include "platform/gfx/HeadlessContext.h"
#include "platform/picture/ImagePng.h"
#include "player/ResourceAdapters.h"
#include "render/resources/ResourceLoading.h"

namespace player {

namespace {

// The most frames one render plays: a day of frames at the shortest period.
constexpr double kMaxSeconds = 24.0 * 3600.0;

// Lays out a single monitor the size of the output, then resets the device and loads the scene. It
// steps time frame by frame and leaves the last frame unpresented. False as soon as any frame
// fails to render.
bool Play(WallpaperPlayer& player, gfx::Device& device, const DocumentSource& source,
          const HeadlessRenderOptions& options)
{
    // The window size is set before DeviceReset because the reset sizes the render targets after
    // the monitor layout and window.
    player.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(options.width),
                                                             std::int32_t(options.height)}}});
    player.SetDeviceWindowSize(std::int32_t(options.width), std::int32_t(options.height));
    player.DeviceReset(device);
    player.LoadScene(source);
    player.SetPicturePosition(options.picturePosition);
    const double step = options.framePeriodMs / 1000.0;
    // Whole frames from 0 up to the last one at or before `seconds`, which
    // is the frame kept.
    const auto frames = static_cast<std::uint64_t>(options.seconds / step + 1e-9);
    // With seconds 1.01 and a 40 ms period, step is 0.04 and frames is 25. The loop runs i =
    // 0..25, which is 26 frames at 0, 0.04, …, 0.96 and then 1.01. The 1e-9 keeps 1.0 / 0.04 from
    // truncating to 24.
    for (std::uint64_t i = 0; i <= frames; ++i) {
        const double time = i == frames ? options.seconds : double(i) * step;
        player.FrameMove(time);
        if (player.FrameRender(device) != S_OK)
            return false;
        // The last frame is neither presented nor followed by BetweenFrames, so it is still in the
        // back buffer when RenderHeadless reads it.
        if (i != frames) {
            device.Present();
            player.BetweenFrames(device);
        }
    }
    return true;
}

} // namespace

bool RenderHeadless(const DocumentSource& source, const HeadlessRenderOptions& options, HeadlessFrame& frame,
                    std::string& error)
{
    if (options.width == 0 || options.height == 0 || options.framePeriodMs == 0) {
        error = "the size and the frame period must not be 0";
        return false;
    }
    // Written as a negated range test so that a NaN time fails too.
    if (!(options.seconds >= 0.0 && options.seconds <= kMaxSeconds)) {
        error = "the time must be between 0 and 86400 seconds";
        return false;
    }
    InstallPlayerDocumentClasses();
    InstallResourceFinders();
    auto device = gfx::CreateHeadlessDevice(options.width, options.height, &error);
    if (!device)
        return false;
    // The scope is declared outside the try block, so the player, made inside it, is destroyed
    // while the device is still the resource device.
    ResourceDeviceScope resourceDevice(device.get());
    try {
        WallpaperPlayer player;
        if (!Play(player, *device, source, options)) {
            error = "the scene drew no frame";
            return false;
        }
        gfx::Surface* backBuffer = nullptr;
        if (device->GetBackBuffer(&backBuffer) != gfx::kOk) {
            error = "no back buffer to read";
            return false;
        }
        const auto surface = gfx::Ref<gfx::Surface>::Adopt(backBuffer);
        frame.width = options.width;
        frame.height = options.height;
        if (device->ReadPixels(surface.Get(), &frame.pixels) != gfx::kOk) {
            error = "the frame could not be read back";
            return false;
        }
        return true;
    } catch (const DS_Error& failure) {
        error = failure.what();
    } catch (const DocumentOpenFailure&) {
        error = "Cannot open file: Wrong file format.";
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    return false;
}

bool WriteFramePng(const HeadlessFrame& frame, const std::string& path, std::string& error)
{
    return gfx::WritePngFile(path, frame.width, frame.height, frame.pixels, error);
}

} // namespace player
