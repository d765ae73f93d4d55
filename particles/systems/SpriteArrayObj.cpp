/*
 * Builds and animates the render object of plain sprite arrays and hands the renderer what to
 * draw. A describer is installed at static initialisation, and again by the exported function, so
 * the renderer can turn an array into a SpriteArrayDraw through Describe. LoadSpriteFrames chooses
 * how the controller's picture is loaded by image kind, and the constructor takes the overlay from
 * the second image. Each Animate steps the sprites and the picture, then refills the quads and,
 * for animated pictures, their texture coordinates.
 */
#include "particles/systems/SpriteArrayObj.h"

#include <algorithm>
#include <utility>

#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/ResourceLoadingFrames.h"

namespace {

SpriteArrayDraw DescribeSpriteArrayObj(DS_SpriteArrayObj& array)
{
    return array.Describe();
}

// Also at static initialisation, for programs that draw sprite arrays
// without calling the registration function.
const bool describerInstalled = (InstallSpriteArrayObjDescriber(), true);

} // namespace

void InstallSpriteArrayObjDescriber()
{
    InstallSpriteArrayDescriber(&DescribeSpriteArrayObj);
}

SpriteFrameInfo LoadSpriteFrames(const DS_BaseSpriteProp& controller)
{
    SpriteFrameInfo frames;
    DS_DocResManager* manager = CurrentDocResManager();
    // Without a resource manager the frame info is returned as default-constructed.
    if (!manager)
        return frames;
    const DS_ImageFileLink& link = controller.spriteImage;
    switch (controller.imageKind) {
    case 1:
        frames.Init(manager->GetTextureSet(link));
        break;
    case DS_BaseSpriteProp::kImageKindAnimated:
        // An animated picture restarts at frame 0 and time 0.
        frames = manager->GetAnimatedTexture(link, kFrameFilterNone);
        frames.currentFrame = 0;
        frames.frameStart = 0.0;
        break;
    default:
        // A plain picture carries no frame durations: no picture animation.
        frames.Init(manager->GetTexture(link));
        frames.frameDurations.clear();
        break;
    }
    return frames;
}

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> controller)
    : AnimatedTexture<ParticleGeomArray>(std::move(controller))
{
    const DS_ImageFileLink& second = Controller().secondImage;
    // An empty path leaves the overlay null.
    if (!second.Path().empty())
        m_overlay = FirstLinkedTexture(second);
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Render(DS_ABRender& renderer)
{
    renderer.DrawTexturedBatch(*this);
}

SpriteArrayDraw DS_SpriteArrayObj::Describe()
{
    gfx::Texture* frame = CurrentFrameTexture();
    // With no frame texture or no buffers the record is empty, so nothing is drawn.
    if (!frame || !Quads().HasBuffers())
        return {};
    const DS_ParticleSystemCtrl& controller = Controller();
    SpriteArrayDraw draw;
    draw.quads = &Quads();
    draw.frameTexture = frame;
    draw.overlayTexture = m_overlay.Get();
    draw.blendMode = controller.blendMode.value;
    // The drawn count never exceeds either the controller's active sprites or ClampedSpriteCount.
    draw.quadCount = std::min(controller.ActiveSpriteCount(), ClampedSpriteCount());
    return draw;
}

void DS_SpriteArrayObj::Restart()
{
    AnimatedTexture<ParticleGeomArray>::Restart();
    for (const auto& sprite : Sprites())
        sprite->ClearTimers();
}

void DS_SpriteArrayObj::Animate(double time)
{
    DS_ParticleSystemCtrl& controller = Controller();
    // The sprite event is cleared before stepping the sprites.
    controller.spriteEvent = 0;
    StepSprites(time);
    const bool frameChanged = StepPicture(controller.objectClock);
    // Controllers that redraw only on frame change skip the vertex fill while the frame holds,
    // leaving the previous quads in place.
    if (controller.redrawOnFrameChange.value != 0 && !frameChanged)
        return;
    FillVertices(controller);
    // Written after FillVertices, so these texture coordinates are the ones left in the buffer.
    if (controller.imageKind == DS_BaseSpriteProp::kImageKindAnimated)
        WriteAnimatedTexCoords();
}

void DS_SpriteArrayObj::WriteAnimatedTexCoords()
{
    const DS_ParticleSystemCtrl& controller = Controller();
    const std::uint32_t count = WritableQuadCount();
    if (count == 0)
        return;
    float u0 = 0.0f;
    float u1 = m_frames.uScale;
    float v0 = 0.0f;
    float v1 = m_frames.vScale;
    if (controller.flipV.value != 0)
        std::swap(v0, v1);
    if (controller.flipU.value != 0)
        std::swap(u0, u1);
    const QuadBatchBuffer::QuadLock lock = Quads().LockQuads();
    QuadBatchVertex* vertices = lock.Get();
    // If the lock fails, nothing is written.
    if (!vertices)
        return;
    // The corners run (u0,v1), (u0,v0), (u1,v1), (u1,v0). With uScale 0.5, vScale 0.75 and no
    // flips this gives (0,0.75), (0,0), (0.5,0.75), (0.5,0); flipU swaps 0 and 0.5.
    const float u[4] = {u0, u0, u1, u1};
    const float v[4] = {v1, v0, v1, v0};
    for (std::uint32_t i = 0; i < count; ++i) {
        for (int k = 0; k < 4; ++k) {
            vertices[4 * i + k].u = u[k];
            vertices[4 * i + k].v = v[k];
        }
    }
}

void DS_SpriteArrayObj::OnResize()
{
    Controller().UpdatePixelParams();
}

bool DS_SpriteArrayObj::HitTest(int x, int y)
{
    return Controller().HitTest(static_cast<float>(x), static_cast<float>(y));
}

bool DS_SpriteArrayObj::AddBoundingRect(BoundingRectList& list) const
{
    AddSpriteRects(list);
    return false;
}
