/*
 * Implements the slide camera: storing and reading it, sizing its canvas, and moving it each
 * frame. Load reads a section header and hands its version to ReadBody, and Save writes the
 * version 3 layout that ReadBody reads back. SetView records the picture size. Restart, the random
 * drift and the inactive centre all use that size, which is zero until SetView is first called.
 * Update advances the camera's own clock and calls NextTarget whenever the current move has ended.
 * It eases between the start and target values and passes the resulting centre and scale to the
 * thread's RenderContext.
 */
#include "render/scene/Camera.h"

#include <cmath>
#include <limits>

#include "platform/crt/Random.h"
#include "render/resources/DocResManager.h"

namespace {

constexpr float kPi = 3.1415927f;
// Half of the random drift targets are a hold in place of this length. The others drift for
// kMinDriftSeconds plus kDriftSpreadSeconds times a random unit.
constexpr float kRestSeconds = 0.5f;
constexpr float kMinDriftSeconds = 5.0f;
constexpr float kDriftSpreadSeconds = 2.0f;
constexpr float kPercent = 0.01f;
constexpr double kPathShare = 0.8;

// Progress 0..1 of a move from `start` to `end` at `now`, eased with a half
// cosine. A move of no length (or one whose end is not a number) is
// complete at once: the camera jumps to its target.
float EasedProgress(double now, double start, double end)
{
    // A NaN span fails the `span > 0` test and also counts as complete. Example: start 2, end 7,
    // now 4.5 gives (1 - cos(pi * 2.5 / 5)) / 2 = 0.5, which is halfway.
    const auto span = static_cast<float>(end - start);
    if (!(span > 0.0f) || !std::isfinite(span))
        return 1.0f;
    return (1.0f - std::cos(kPi * static_cast<float>(now - start) / span)) / 2.0f;
}

math::Vec3 Interpolate(const math::Vec3& from, const math::Vec3& to, float t)
{
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}

// A path point's zoom as a factor; 0 % counts as the smallest zoom.
float PointZoomFactor(const DX_CamPathPnt& point)
{
    // Example: 0 % is read as 1 % and gives 0.01, and 150 % gives 1.5.
    const std::uint32_t percent = point.zoomPercent.value == 0 ? 1u : point.zoomPercent.value;
    return static_cast<float>(percent) * kPercent;
}

// A path point's move duration; a stored value that is not a finite number
// of seconds moves on at once rather than freezing the camera.
float PointDuration(const DX_CamPathPnt& point)
{
    const float seconds = point.duration.value;
    return std::isfinite(seconds) ? seconds : 0.0f;
}

// Truncates toward zero into an unsigned, clamped to its range.
std::uint32_t TruncateToUnsigned(float value)
{
    constexpr float kLimit = 4294967296.0f; // 2^32
    // Written as a negated test so that NaN also lands on 0 along with negatives and zero.
    if (!(value > 0.0f))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::uint32_t PathShare(std::uint32_t size)
{
    // Truncates toward zero: a width of 1920 gives 1536, and 1081 gives 864.8, which becomes 864.
    return static_cast<std::uint32_t>(kPathShare * static_cast<double>(size));
}

} // namespace

DSM_Camera::DSM_Camera()
{
    // With this scaling a stored speed of 50 gives a factor of 1.0, so the camera's clock then
    // runs at the frame clock's pace.
    speed.Rescale(0.02f, 0.0f);
    speed.QuietSet(50);
}

DSM_Camera::DSM_Camera(const DSM_Camera& other) = default;

void DSM_Camera::CopyFrom(const DSM_Camera& other)
{
    mode = other.mode;
    zoom = other.zoom;
    speed = other.speed;
    step = other.step;
    localTime = other.localTime;
    lastTime = other.lastTime;
    animate = other.animate;
    imageLink = other.imageLink;
    pathWidth = other.pathWidth;
    pathHeight = other.pathHeight;

    path.points = other.path.points;
    path.currentIndex = other.path.currentIndex;
    path.undo.TakeSnapshot();

    startCentre = other.startCentre;
    targetCentre = other.targetCentre;
    startScale = other.startScale;
    targetScale = other.targetScale;
    startTime = other.startTime;
    endTime = other.endTime;
    pictureWidth = other.pictureWidth;
    pictureHeight = other.pictureHeight;
    currentPoint = other.currentPoint;
    forward = other.forward;
    centre = other.centre;
    scale = other.scale;
}

std::unique_ptr<DSM_Camera> DSM_Camera::Load(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    auto camera = std::make_unique<DSM_Camera>();
    camera->ReadBody(ar, header.version);
    return camera;
}

void DSM_Camera::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // Fields are read in the order Save writes them: mode, path size, path points, then zoom,
    // speed and, from version 2 on, the image link.
    if (version >= 3) {
        mode.StoreValue(ar.ReadInt());
        pathWidth.StoreValue(ar.ReadDword());
        pathHeight.StoreValue(ar.ReadDword());
        path.ReadPoints(ar);
    } else {
        // Older cameras only knew "moving or not"; moving was random drift.
        mode.StoreValue(ar.ReadInt() != 0 ? kRandomDrift : kStatic);
    }

    zoom.SetChangedValue(ar.ReadDword(), nullptr);

    // Stored directly (nobody is told), but the factor must follow the
    // stored value: a camera read from a document moves at its own speed.
    speed.StoreValue(ar.ReadDword());
    speed.UpdateScaled();

    if (version >= 2)
        ReadImageFileLink(ar, imageLink);
}

void DSM_Camera::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    ar->WriteLong(mode.value);
    ar->WriteDword(pathWidth.value);
    ar->WriteDword(pathHeight.value);
    // The point count is written with WriteVersion. Each point is then written as a record tagged
    // 1, followed by x, y, z, duration and zoom percent.
    ar->WriteVersion(static_cast<std::int32_t>(path.points.size()));
    for (const auto& point : path.points) {
        ar->WriteVersion(1);
        ar->WriteFloat(point->value.x);
        ar->WriteFloat(point->value.y);
        ar->WriteFloat(point->value.z);
        ar->WriteFloat(point->duration.value);
        ar->WriteDword(point->zoomPercent.value);
    }
    ar->WriteDword(zoom.value);
    ar->WriteDword(speed.value);
    // The image is registered only while a document resource manager is current. The link is
    // written in either case.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(imageLink);
    WriteFileLink(ar, imageLink);
}

void DSM_Camera::SetSize(std::uint32_t width, std::uint32_t height)
{
    pathWidth.SetChangedValue(PathShare(width), nullptr);
    pathHeight.SetChangedValue(PathShare(height), nullptr);
}

float DSM_Camera::ZoomFactor() const
{
    const float factor = zoom.Scaled();
    return factor > kMinZoom ? factor : kMinZoom;
}

PixelSize DSM_Camera::CanvasSize(PixelSize picture, int pictureMode) const
{
    // Drawing into a render target always uses the picture itself as the canvas, whatever the
    // mode.
    if (animate.value == 0 || pictureMode == PicturePosition::kRenderTarget)
        return picture;
    if (mode.value == kRandomDrift) {
        const float factor = ZoomFactor();
        // Example: a 1920x1080 picture at zoom 120 (factor 1.2) gives a 1600x900 canvas.
        return {TruncateToUnsigned(static_cast<float>(picture.width) / factor),
                TruncateToUnsigned(static_cast<float>(picture.height) / factor)};
    }
    if (mode.value == kPath)
        return {pathWidth.value, pathHeight.value};
    return picture;
}

void DSM_Camera::SetView(gfx::Device& device, const QuadVertices& viewQuad, PixelSize picture, int pictureMode,
                         bool viewPushed)
{
    pictureWidth = picture.width;
    pictureHeight = picture.height;
    // The picture size is recorded even when this thread has no render context to receive the
    // view.
    RenderContext* context = g_RenderContextTls;
    if (!context)
        return;
    context->SetViewFromCamera(device, viewQuad, picture, CanvasSize(picture, pictureMode), pictureMode,
                               viewPushed);
}

math::Vec3 DSM_Camera::PictureCentre() const
{
    return {static_cast<float>(pictureWidth) * 0.5f, static_cast<float>(pictureHeight) * 0.5f, 0.0f};
}

void DSM_Camera::Restart()
{
    startTime = 0.0;
    endTime = 0.0;
    startScale = 1.0f;
    targetScale = 1.0f;
    currentPoint = 0;
    startCentre = PictureCentre();
    targetCentre = startCentre;
    if (mode.value == kPath && !path.points.empty()) {
        const DX_CamPathPnt& first = *path.points.front();
        startCentre = first.value;
        targetCentre = first.value;
        startScale = PointZoomFactor(first);
        targetScale = startScale;
    }
    forward = true;
}

void DSM_Camera::Update(double time)
{
    // If the time goes backwards, for example after the slide restarts, the step is zero rather
    // than negative.
    if (time < lastTime)
        lastTime = time;
    step = static_cast<float>(time - lastTime);
    lastTime = time;
    // Example: a frame gap of 1.0 s is cut to 0.2. At speed 50 (factor 1.0), localTime then grows
    // by 0.2.
    if (step > kMaxStep)
        step = kMaxStep;
    step = step * speed.Scaled();
    localTime = localTime + step;

    RenderContext* context = g_RenderContextTls;
    if (!IsActive()) {
        // The centre is unused while inactive; the picture centre gives
        // zero parallax offsets.
        centre = PictureCentre();
        scale = 1.0f;
        if (context)
            context->SetCameraView(pictureWidth, pictureHeight, centre, scale, false);
        return;
    }

    // Restart leaves endTime at 0, so the first active Update chooses a target at once.
    if (localTime >= endTime)
        NextTarget(localTime);
    const float t = EasedProgress(localTime, startTime, endTime);
    centre = Interpolate(startCentre, targetCentre, t);
    scale = 1.0f;
    // Only a path of two or more points eases the scale. Drift keeps a scale of 1 because its zoom
    // is already applied through the canvas size.
    if (mode.value == kPath && path.points.size() >= 2)
        scale = startScale + (targetScale - startScale) * t;
    if (context)
        context->SetCameraView(pictureWidth, pictureHeight, centre, scale, true);
}

void DSM_Camera::NextTarget(double now)
{
    startCentre = targetCentre;
    startScale = targetScale;
    startTime = now;
    if (mode.value == kRandomDrift)
        NextRandomTarget(now);
    else if (mode.value == kPath)
        NextPathTarget(now);
}

void DSM_Camera::NextRandomTarget(double now)
{
    // A hold leaves targetCentre unchanged, and NextTarget has already set startCentre to it, so
    // the camera rests.
    if (crt::rand() % 2 == 0) {
        endTime = now + kRestSeconds;
        return;
    }
    // With zoom z the canvas is the picture / z: keeping its centre within
    // this band keeps the whole canvas inside the picture.
    const float z = ZoomFactor();
    const float pw = static_cast<float>(pictureWidth);
    const float ph = static_cast<float>(pictureHeight);
    const float rx = crt::RandomUnit();
    // Example: z = 1.2 and a width of 1920 give a canvas 1600 wide. A random unit of 1 puts x at
    // 800 (canvas 0..1600), and 0 puts it at 1120 (canvas 320..1920). The y line is the same
    // formula with its factors reordered.
    targetCentre.x = ((1.0f - z) * (2.0f * rx - 1.0f) / z + 1.0f) * pw * 0.5f;
    const float ry = crt::RandomUnit();
    targetCentre.y = ((2.0f * ry - 1.0f) * (1.0f - z) / z + 1.0f) * ph * 0.5f;
    const float rt = crt::RandomUnit();
    endTime = rt * kDriftSpreadSeconds + kMinDriftSeconds + now;
}

void DSM_Camera::NextPathTarget(double now)
{
    const std::size_t count = path.points.size();
    // The path may have been shortened under the camera; it then rests.
    if (count < 2 || currentPoint >= count)
        return;

    // For three points the targets run 1, 2, 1, 0, 1, and so on. The segment between points i and
    // i+1 takes point i's duration in both directions.
    if (currentPoint == 0)
        forward = true;
    if (forward) {
        endTime = PointDuration(*path.points[currentPoint]) + now;
        ++currentPoint;
    } else {
        --currentPoint;
        endTime = PointDuration(*path.points[currentPoint]) + now;
    }
    // Passing the last point turns the camera back toward the one before it. endTime is recomputed
    // for the new move.
    if (currentPoint >= count) {
        forward = false;
        currentPoint = count - 2;
        endTime = PointDuration(*path.points[currentPoint]) + now;
    }
    if (currentPoint == 0)
        forward = true;

    const DX_CamPathPnt& target = *path.points[currentPoint];
    targetCentre = target.value;
    targetScale = PointZoomFactor(target);
}
