// The picture scene's construction, stored form, device lifetime and views.
// Render targets and the objects' frame are in PictureSceneTargets.cpp, the
// draw operations in PictureSceneDraw.cpp.

#include "render/scene/PictureScene.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/gfx/Device.h"
#include "render/resources/DocResManager.h"
#include "render/view/RenderContext.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/ScreenInfo.h"

namespace {

// The view stack shared by every picture scene (drawing thread only).
std::vector<QuadVertices>& ViewStack()
{
    // A function-local static, so one stack is built on first use and shared by every DS_2D_Light;
    // an entry pushed by one scene can be popped by another.
    static std::vector<QuadVertices> stack;
    return stack;
}

// ---- default device states -------------------------------------------------

enum class StateKind { Render, Sampler, Stage };

// One device state to set: kind picks the setter, slot is the sampler or stage index (unused for
// render states), and state and value are kept as raw numbers that ApplyState casts back to the
// matching enum.
struct StateSetting {
    StateKind kind;
    std::uint32_t slot; // sampler or texture stage
    std::uint32_t state;
    std::uint32_t value;
};

// Render states have no slot, so it is stored as 0.
constexpr StateSetting Render(gfx::RenderState state, std::uint32_t value)
{
    return {StateKind::Render, 0, static_cast<std::uint32_t>(state), value};
}

constexpr StateSetting Sampler(std::uint32_t sampler, gfx::SamplerState state, std::uint32_t value)
{
    return {StateKind::Sampler, sampler, static_cast<std::uint32_t>(state), value};
}

constexpr StateSetting Stage(std::uint32_t stage, gfx::TextureStageState state, std::uint32_t value)
{
    return {StateKind::Stage, stage, static_cast<std::uint32_t>(state), value};
}

using gfx::RenderState;
using gfx::StateValue;
using gfx::SamplerState;
using gfx::TextureStageState;
namespace TextureArg = gfx::TextureArg;

// The states every scene draws with, in the order they are set after a
// device reset. Stage 0 passes the texture through; blending, when an
// operation turns it on, is the usual "source over".
constexpr StateSetting kResetStates[] = {
    Render(RenderState::ZEnable, gfx::kFalse),
    Render(RenderState::ZWriteEnable, gfx::kFalse),
    Render(RenderState::Lighting, gfx::kFalse),
    Sampler(0, SamplerState::MinFilter, StateValue(gfx::TextureFilter::Linear)),
    Sampler(0, SamplerState::MagFilter, StateValue(gfx::TextureFilter::Linear)),
    Sampler(0, SamplerState::AddressU, StateValue(gfx::TextureAddress::Mirror)),
    Sampler(0, SamplerState::AddressV, StateValue(gfx::TextureAddress::Mirror)),
    Stage(1, TextureStageState::TexCoordIndex, 1),
    Stage(0, TextureStageState::TexCoordIndex, 0),
    Stage(0, TextureStageState::ColorArg1, TextureArg::Texture),
    Stage(0, TextureStageState::ColorArg2, TextureArg::Current),
    Stage(1, TextureStageState::ColorArg1, TextureArg::Texture),
    Stage(0, TextureStageState::ColorArg1, TextureArg::Texture),
    Stage(0, TextureStageState::ColorArg2, TextureArg::Diffuse),
    Stage(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Modulate)),
    Stage(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::SelectArg1)),
    Stage(1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable)),
    Render(RenderState::SrcBlend, StateValue(gfx::Blend::SrcAlpha)),
    Render(RenderState::DestBlend, StateValue(gfx::Blend::InvSrcAlpha)),
};

// Dispatches on kind to the matching device setter; each of the three kinds has its own case.
void ApplyState(gfx::Device& device, const StateSetting& setting)
{
    switch (setting.kind) {
    case StateKind::Render:
        device.SetRenderState(static_cast<RenderState>(setting.state), setting.value);
        return;
    case StateKind::Sampler:
        device.SetSamplerState(setting.slot, static_cast<SamplerState>(setting.state), setting.value);
        return;
    case StateKind::Stage:
        device.SetTextureStageState(setting.slot, static_cast<TextureStageState>(setting.state), setting.value);
        return;
    }
}

// Clamps an unsigned size to the largest int32 instead of letting it wrap negative: 3,000,000,000
// becomes 2,147,483,647, while 1920 stays 1920.
std::int32_t ToStoredInt(std::uint32_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// ---- construction and stored form ---------------------------------------------

DS_2D_Light::DS_2D_Light()
{
    // Ties OnResize to the background link, so a change of link reloads the picture, resizes the
    // camera and applies the view again.
    m_controls.AddMemberCallback(&DS_2D_Light::OnResize, &m_backgroundLink);
}

DS_2D_Light::~DS_2D_Light() = default;

// Versions 0 and 1 carry no body; version 2 adds the background link, and version 3 also a camera
// record, which is copied into the existing camera instead of replacing it.
bool DS_2D_Light::ReadBody(ArchiveReader ar, std::int32_t version)
{
    if (version <= 1)
        return true;
    ReadImageFileLink(ar, m_backgroundLink);
    if (version >= 3) {
        const std::unique_ptr<DSM_Camera> camera = DSM_Camera::Load(ar);
        m_camera.CopyFrom(*camera);
    }
    return true;
}

// The section header's version decides what ReadBody reads; ReadBody's result is not checked.
void DS_2D_Light::Load(ArchiveReader ar, DS_2D_Light& light)
{
    const SectionHeader header = ar.ReadSectionHeader();
    light.ReadBody(ar, header.version);
}

void DS_2D_Light::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    // The image is registered only when a resource manager is current; without one the link is
    // still written.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(m_backgroundLink);
    WriteFileLink(ar, m_backgroundLink);
    m_camera.Save(ar);
}

// ---- device lifetime --------------------------------------------------------------

void DS_2D_Light::CreateDeviceObjects()
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    // The quad is built first, then the picture is loaded; without a device the function returns
    // before either step and the border bars are not reset.
    m_background.Build(*device);
    m_background.LoadImage(m_backgroundLink);
    if (RenderContext* context = g_RenderContextTls)
        context->ResetBorderBars(*device);
}

void DS_2D_Light::OnResetDevice()
{
    // Each entry of kResetStates is applied in table order, so a state listed twice ends with its
    // later value; the resource manager and the pair follow.
    if (gfx::Device* device = GetResourceDevice())
        for (const StateSetting& setting : kResetStates)
            ApplyState(*device, setting);
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->OnResetDevice();
    MakePair();
}

void DS_2D_Light::MakePair()
{
    // std::exchange clears the made-ahead flag in every case; the pair is created unless it was
    // made ahead and is still valid. Example: made ahead and valid means kept; not made ahead, or
    // made ahead but invalid, means Create runs.
    if (!std::exchange(m_pairMadeAhead, false) || !m_pair.IsValid())
        m_pair.Create();
}

bool DS_2D_Light::MakeRenderTargetAhead(const RenderObjectList& objects)
{
    // No device, or no pass that the objects or the light will need, means there is nothing to
    // prepare.
    if (!GetResourceDevice() || CountRenderTargetPasses(objects) == 0)
        return false;
    // The first call creates the pair and reports whether that worked; a failed Create leaves the
    // flag false, so the next call tries again.
    if (!m_pairMadeAhead) {
        m_pairMadeAhead = m_pair.Create();
        return m_pairMadeAhead;
    }
    // Later calls give one texture its storage per call by asking for its GL name. Example: call 2
    // touches texture 0, call 3 texture 1, and call 4 finds both with storage and returns false.
    for (std::size_t i = 0; i < 2; ++i) {
        gfx::Texture* texture = m_pair.TextureAt(i);
        if (texture && !texture->HasStorage()) {
            texture->GlName();
            return true;
        }
    }
    return false;
}

void DS_2D_Light::OnLostDevice()
{
    ReleaseRenderTargets();
}

void DS_2D_Light::ReleaseRenderTargets()
{
    // Clearing the flag makes the next OnResetDevice create the pair afresh instead of keeping
    // released textures.
    m_pairMadeAhead = false;
    m_pair.ReleaseTextures();
    m_targetTexture.Reset();
}

void DS_2D_Light::OnResize()
{
    // The picture is loaded first because GetWidth and GetHeight read it, and the camera is sized
    // from them; the view is then applied again with the current quad.
    m_background.LoadImage(m_backgroundLink);
    m_camera.SetSize(GetWidth(), GetHeight());
    ApplyView(m_viewQuad);
}

// ---- views ---------------------------------------------------------------------------

void DS_2D_Light::ApplyCameraView(int mode, bool viewPushed)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    m_camera.SetView(*device, m_viewQuad, PixelSize{GetWidth(), GetHeight()}, mode, viewPushed);
}

void DS_2D_Light::ApplyView(const QuadVertices& quad)
{
    // While a view is pushed the given quad is dropped, not kept for later.
    if (!m_viewPushed)
        m_viewQuad = quad;
    const RenderContext* context = g_RenderContextTls;
    // The render context's mode, when the thread has one, takes precedence over the scene's own
    // picture mode.
    ApplyCameraView(context ? context->mode : m_pictureMode, m_viewPushed);
    PublishScreenInfo();
}

void DS_2D_Light::PublishScreenInfo()
{
    ScreenInfo* info = GetCurrentScreenInfoForWriting();
    if (!info)
        return;
    // The view size is truncated to whole pixels before fitting, so a view 799.9 wide counts as
    // 799.
    const FitRect view = ViewRectOfQuad(m_viewQuad);
    const int viewWidth = TruncateToInt(view.width);
    const int viewHeight = TruncateToInt(view.height);
    const auto pictureWidth = static_cast<float>(GetWidth());
    const auto pictureHeight = static_cast<float>(GetHeight());
    const FitEdges fitted = LetterboxPicture(pictureWidth, pictureHeight, static_cast<float>(viewWidth),
                                             static_cast<float>(viewHeight));

    gfx::SurfaceDesc backBuffer;
    // Without a device the back-buffer description stays default-constructed.
    if (const gfx::Device* device = GetResourceDevice())
        backBuffer = GetBackBufferDesc(*device);
    const auto backWidth = static_cast<float>(backBuffer.width);
    const auto backHeight = static_cast<float>(backBuffer.height);

    // The fitted rectangle is in view coordinates and is rescaled to the back buffer's size.
    QuadVertices quad = QuadVertices::FromRect(fitted.left, fitted.top, fitted.Width(), fitted.Height());
    quad.ScaleToSize(backWidth, backHeight, viewWidth, viewHeight);

    // View-to-back-buffer scale: a 1920 x 1080 back buffer shown in a 960 x 540 view gives 2 on
    // each axis.
    info->scaleX = GuardedDivide(backWidth, static_cast<float>(viewWidth));
    info->scaleY = GuardedDivide(backHeight, static_cast<float>(viewHeight));
    info->quad = quad;
    info->pictureWidth = ToStoredInt(GetWidth());
    info->pictureHeight = ToStoredInt(GetHeight());
}

void DS_2D_Light::SetPictureMode(int mode)
{
    m_pictureMode = mode;
    // The camera is set with the new mode directly and as not pushed; ApplyView then republishes
    // ScreenInfo.
    ApplyCameraView(mode, false);
    ApplyView(m_viewQuad);
}

void DS_2D_Light::PushView(std::uint32_t width, std::uint32_t height, int mode)
{
    // The mode restored by PopView; without a render context the previously saved mode is kept.
    if (const RenderContext* context = g_RenderContextTls)
        m_pushedViewMode = context->mode;
    // The current quad is saved before it is replaced by the 0, 0, width, height rectangle of the
    // pushed view.
    PushViewQuad(m_viewQuad);
    m_viewPushed = true;
    m_viewQuad = QuadVertices::FromRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    ApplyCameraView(mode, true);
}

void DS_2D_Light::PopView()
{
    QuadVertices restored;
    // An empty stack leaves the quad, the flag and the camera untouched.
    if (!PopViewQuad(&restored))
        return;
    m_viewQuad = restored;
    // Because the stack is shared, the pushed flag is cleared only when no entries remain: after
    // two pushes and one pop the view still counts as pushed.
    if (ViewStack().empty())
        m_viewPushed = false;
    // The camera returns to the mode saved by the last PushView, not to the scene's picture mode.
    ApplyCameraView(m_pushedViewMode, false);
}

void DS_2D_Light::UpdateCamera(double time)
{
    m_camera.Update(time);
}

bool DS_2D_Light::SetCameraAnimated(bool on)
{
    // Only a stored value of exactly 1 counts as animated.
    const bool wasAnimated = m_camera.animate.value == 1;
    m_camera.animate.StoreValue(on ? 1 : 0);
    // Restart runs on every call, even when the setting does not change.
    m_camera.Restart();
    const RenderContext* context = g_RenderContextTls;
    ApplyCameraView(context ? context->mode : m_pictureMode, false);
    return wasAnimated;
}

bool DS_2D_Light::IsCameraAnimated() const
{
    return m_camera.animate.value == 1;
}

bool DS_2D_Light::AddBoundingRect(BoundingRectList&) const
{
    return false;
}

bool DS_2D_Light::NeedsRenderTarget() const
{
    return false;
}

std::size_t DS_2D_Light::ViewStackDepth()
{
    return ViewStack().size();
}

void DS_2D_Light::PushViewQuad(const QuadVertices& quad)
{
    ViewStack().push_back(quad);
}

bool DS_2D_Light::PopViewQuad(QuadVertices* quad)
{
    std::vector<QuadVertices>& stack = ViewStack();
    if (stack.empty())
        return false;
    *quad = stack.back();
    stack.pop_back();
    return true;
}
