/*
 * Draws a "glass ball" light: the scene is rendered to a target and then mapped through a
 * bump-mapped hemisphere that sits over a backdrop (a gradient or a picture), with optional
 * overlays, a stand and black bars around a fitted picture. Construction and ReadBody/Save handle
 * the stored links and parameters, and CreateDeviceObjects builds the textures, quads and vertex
 * buffers. ApplyView, FitBackdrop and UpdateDerived keep the zoom, pan, fit ratios and camera
 * distance in step with the view. A turning clock shared by every ball drives the scroll or swing.
 * DrawBorderBars ends the render-target pass and calls Compose, or DrawFallback when CanCompose
 * finds a derived value unusable.
 */
#include "effects/GlassBallLight.h"

#include <cmath>

#include "effects/GlassBallTextures.h"
#include "effects/ImageEffect.h"
#include "effects/LightStageStates.h"
#include "objectmodel/StoredParams.h"
#include "platform/gfx/Device.h"
#include "platform/math/MathFunctions.h"
#include "platform/picture/Image.h"
#include "render/objects/ABObjConstructor.h"
#include "render/resources/DocResManager.h"
#include "render/quads/QuadBase.h"
#include "render/view/RenderContext.h"
#include "render/resources/SharedResource.h"
#include "render/view/ViewState.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;
namespace TextureArg = gfx::TextureArg;
using light_states::FloatBits;
using light_states::Stage;
using light_states::StageOps;
using gfx::StateValue;

// A quarter turn of pi radians (45 degrees), used by both the device projection and the texture
// projection in SetBallTransforms.
constexpr float kFieldOfView = 0.7853982f;
constexpr float kNear = 1.0f;
constexpr float kFar = 3000.0f;
constexpr float kBaseCameraZ = -600.0f;
constexpr float kEyeZ = -2001.0f;
// Turn speed of a version-1 record v reads as 2v / 3 + this.
constexpr std::uint32_t kVersion1TurnSpeedBase = 33;

// The ball and stand quads: XYZ | TEX2, the second set never written.
struct BallVertex {
    // Seven floats of four bytes give the 28-byte stride that DrawBallStrip passes to
    // SetStreamSource; the static_assert below keeps the two in agreement.
    static constexpr std::uint32_t kFvf = 0x202;
    float x, y, z;
    float u, v;
    float u1 = 0.0f, v1 = 0.0f;
};
static_assert(sizeof(BallVertex) == 28);

// Corners in triangle-strip order (left-bottom, left-top, right-bottom, right-top): a 512-unit
// square centred on the origin, with v running from 0 at the top edge to 1 at the bottom.
constexpr std::array<BallVertex, 4> kBallCorners{{
    {-256.0f, -256.0f, 0.0f, 0.0f, 1.0f},
    {-256.0f, 256.0f, 0.0f, 0.0f, 0.0f},
    {256.0f, -256.0f, 0.0f, 1.0f, 1.0f},
    {256.0f, 256.0f, 0.0f, 1.0f, 0.0f},
}};
// Same strip order as the ball. Its top edge at y = -185.6 lies above the ball's bottom edge at
// -256, so the stand overlaps the ball's lower part.
constexpr std::array<BallVertex, 4> kStandCorners{{
    {-230.4f, -372.19293f, 0.0f, 0.0f, 1.0f},
    {-230.4f, -185.61412f, 0.0f, 0.0f, 0.0f},
    {232.9f, -372.19293f, 0.0f, 1.0f, 1.0f},
    {232.9f, -185.61412f, 0.0f, 1.0f, 0.0f},
}};

// The turning clock every glass ball shares.
struct SharedTurnClock {
    // Each ApplyTurn call adds the elapsed time times its own ball's speed, and then sets previous
    // to that time. The first ball to run at a new time therefore adds the whole step, and any
    // later ball at the same time adds nothing.
    double phase = 0.0; // a running total: double, so that it still turns after weeks
    double previous = 0.0;
    bool started = false;
};

// A function-local static, so every DS_GlassBallLight reads and advances the same phase. It is
// built on first use.
SharedTurnClock& TurnClock()
{
    static SharedTurnClock clock;
    return clock;
}

// Always returns a value in [0, 1), including for negative input: Fraction(-0.25) = -0.25 - (-1) =
// 0.75.
float Fraction(float value)
{
    return value - std::floor(value);
}

// Rejects zero, negatives, NaN and infinities in one test. Every divisor and scale guarded with it
// in this file therefore stays usable.
bool IsPositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Gives back an empty Ref when creation fails, and the callers test for that. The four corners are
// copied in only when the lock covers all of them.
gfx::Ref<gfx::VertexBuffer> MakeQuadBuffer(gfx::Device& device, const std::array<BallVertex, 4>& corners)
{
    gfx::VertexBuffer* raw = nullptr;
    if (device.CreateVertexBuffer(sizeof(corners), gfx::Usage::WriteOnly, BallVertex::kFvf, gfx::Pool::Managed,
                                  &raw) != gfx::kOk)
        return {};
    // Adopt takes over the reference held by raw, so the Ref releases the buffer when it goes out
    // of scope.
    auto buffer = gfx::Ref<gfx::VertexBuffer>::Adopt(raw);
    BufferLock<BallVertex> lock(raw);
    if (lock.Holds(corners.size()))
        std::copy(corners.begin(), corners.end(), lock.Data());
    return buffer;
}

gfx::SurfaceDesc BackBufferSize(const gfx::Device& device)
{
    gfx::SurfaceDesc desc;
    device.GetBackBufferDesc(&desc);
    return desc;
}

// Keeps only the positions of the quad's four corners, in the order the quad stores them, for
// SetPositions.
std::array<math::Vec3, 4> Corners(const QuadVertices& quad)
{
    std::array<math::Vec3, 4> corners;
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = {quad.vertices[i].x, quad.vertices[i].y, quad.vertices[i].z};
    return corners;
}

} // namespace

// ---- construction and stored form ---------------------------------------------

DS_GlassBallLight::DS_GlassBallLight()
    : overlayALink(kCommonResGlassBallOverlayPicture1, kxi_string(kCommonResModule)),
      overlayBLink(kCommonResGlassBallOverlayPicture2, kxi_string(kCommonResModule)),
      standLink(kCommonResGlassBallStandSet, kxi_string(kCommonResModule)),
      pictureLink(kCommonResBackgroundPicture, kxi_string(kCommonResModule))
{
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

// The read order must match the write order in Save exactly: four links, ten parameters, two
// colours, then the DS_2D_Light level. Always returns true.
bool DS_GlassBallLight::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadImageFileLink(ar, overlayALink);
    ReadImageFileLink(ar, overlayBLink);
    ReadImageFileLink(ar, standLink);
    ReadImageFileLink(ar, pictureLink);
    ReadChangedParamValue(ar, turnSpeed);
    ReadParamValue(ar, ballOffsetX);
    ReadParamValue(ar, ballOffsetY);
    ReadParamValue(ar, ballSize);
    ReadParamValue(ar, lensStrength);
    ReadParamValue(ar, overlayAOn);
    ReadParamValue(ar, overlayBOn);
    ReadParamValue(ar, standOn);
    ReadParamValue(ar, backdropMode);
    ReadParamValue(ar, turnMode);
    // Colours are stored as signed 32-bit ints and turned back into COLORREF, which mirrors the
    // casts in Save.
    for (SmartCOLORREF* colour : {&gradientTop, &gradientBottom}) {
        std::int32_t stored = 0;
        ReadStoredValue(ar, stored);
        colour->StoreValue(static_cast<COLORREF>(stored));
    }
    // Maps an old turn speed onto the current scale. For example, a version-1 value of 90 becomes
    // 2*90/3 + 33 = 93.
    if (version < 2)
        turnSpeed.SetChangedValue(2 * turnSpeed.value / 3 + kVersion1TurnSpeedBase, nullptr);
    DS_2D_Light::Load(ar, *this);
    return true;
}

void DS_GlassBallLight::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    // When a manager exists, each image is registered with it before its link is written. Without
    // one, the links are still written.
    DS_DocResManager* manager = CurrentDocResManager();
    for (const DS_ImageFileLink* link : {&overlayALink, &overlayBLink, &standLink, &pictureLink}) {
        if (manager)
            manager->RegisterImage(*link);
        WriteFileLink(ar, *link);
    }
    WriteParamValue(ar, turnSpeed);
    WriteParamValue(ar, ballOffsetX);
    WriteParamValue(ar, ballOffsetY);
    WriteParamValue(ar, ballSize);
    WriteParamValue(ar, lensStrength);
    WriteParamValue(ar, overlayAOn);
    WriteParamValue(ar, overlayBOn);
    WriteParamValue(ar, standOn);
    WriteParamValue(ar, backdropMode);
    WriteParamValue(ar, turnMode);
    WriteStoredValue(ar, static_cast<std::int32_t>(gradientTop.value));
    WriteStoredValue(ar, static_cast<std::int32_t>(gradientBottom.value));
    DS_2D_Light::Save(ar);
}

// ---- device lifetime ----------------------------------------------------------

void DS_GlassBallLight::CreateDeviceObjects()
{
    // Cleared first, so that any early return below leaves CanCompose refusing to compose.
    m_deviceObjectsComplete = false;
    DS_2D_Light::CreateDeviceObjects();
    gfx::Device* device = GetResourceDevice();
    DS_DocResManager* manager = CurrentDocResManager();
    if (!device)
        return;
    // The overlay and stand textures come only from the manager. Without one they stay as they
    // were, and Compose skips any that are empty.
    if (manager) {
        m_overlayA = manager->GetTexture(overlayALink).GetFirst().texture;
        m_overlayB = manager->GetTexture(overlayBLink).GetFirst().texture;
        m_stand = manager->GetTextureSet(standLink).GetFirst().texture;
    }
    m_bump = glass_ball::MakeBumpTexture(*device);
    m_mask = glass_ball::MakeMaskTexture(*device);
    m_gradient = glass_ball::MakeGradientTexture(*device, gradientTop.value, gradientBottom.value);
    const gfx::SurfaceDesc target = BackBufferSize(*device);
    const float width = static_cast<float>(target.width), height = static_cast<float>(target.height);
    // The backdrop starts on the gradient at full target size. SelectBackdrop and LoadPicture
    // replace its texture later when the picture mode is on.
    m_backdrop.SetTextureFull(*device, m_gradient.Get(), width, height);
    m_scrollA.SetTextureFull(*device, nullptr, width, height);
    m_scrollB.SetTextureFull(*device, nullptr, width, height);
    m_ballBuffer = MakeQuadBuffer(*device, kBallCorners);
    // A missing ball or stand buffer returns before the transforms, SelectBackdrop and LoadPicture
    // run. m_deviceObjectsComplete then stays false.
    if (!m_ballBuffer)
        return;
    // The four bars start as opaque black quads covering the whole target. PlaceBars resizes them
    // each time the view is fitted.
    for (ScreenQuad& bar : m_bars)
        bar.SetQuadAndColor(*device, QuadVertices::FromRect(0.0f, 0.0f, width, height), gfx::kOpaqueBlack);
    m_standBuffer = MakeQuadBuffer(*device, kStandCorners);
    if (!m_standBuffer)
        return;
    math::Matrix world, view, projection;
    // An initial fixed camera with aspect 1. SetBallTransforms sets its own world, view and
    // projection before each ball draw.
    math::MatrixScaling(&world, 0.5f, 0.5f, 0.5f);
    math::MatrixLookAtLH(&view, {0.0f, 0.0f, kEyeZ}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    math::MatrixPerspectiveFovLH(&projection, kFieldOfView, 1.0f, kNear, kFar);
    device->SetTransform(gfx::TransformState::World, world);
    device->SetTransform(gfx::TransformState::View, view);
    device->SetTransform(gfx::TransformState::Projection, projection);
    // SelectBackdrop runs before LoadPicture, so in picture mode m_picture may still be empty
    // here. LoadPicture then sets the picture texture again once it has one.
    SelectBackdrop();
    LoadPicture();
    // Only these objects are checked here. CanCompose checks the ball and stand buffers
    // separately.
    m_deviceObjectsComplete = m_bump && m_mask && m_gradient && m_backdrop.HasBuffer() && m_scrollA.HasBuffer() &&
                              m_scrollB.HasBuffer();
}

void DS_GlassBallLight::OnResetDevice()
{
    DS_2D_Light::OnResetDevice();
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    // The ball's stage-1 lookup wraps in both directions, because the horizontal texture offset
    // from Fraction(tx) + 0.5 can reach past 1.
    device->SetSamplerState(1, SamplerState::AddressU, StateValue(gfx::TextureAddress::Wrap));
    device->SetSamplerState(1, SamplerState::AddressV, StateValue(gfx::TextureAddress::Wrap));
    device->SetSamplerState(1, SamplerState::MinFilter, StateValue(gfx::TextureFilter::Linear));
    device->SetSamplerState(1, SamplerState::MagFilter, StateValue(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MinFilter, StateValue(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MagFilter, StateValue(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MipFilter, StateValue(gfx::TextureFilter::Linear));
    // The bump environment matrix scales how far the bump texture pushes the stage-1 lookup: 0.2
    // horizontally and 0.25 vertically. Compose sets the same values again before the bump pass.
    Stage(*device, 0, TextureStageState::BumpEnvMat00, FloatBits(0.2f));
    Stage(*device, 0, TextureStageState::BumpEnvMat01, 0);
    Stage(*device, 0, TextureStageState::BumpEnvMat10, 0);
    Stage(*device, 0, TextureStageState::BumpEnvMat11, FloatBits(0.25f));
    Stage(*device, 0, TextureStageState::BumpEnvLScale, FloatBits(1.0f));
    Stage(*device, 0, TextureStageState::BumpEnvLOffset, 0);
    Stage(*device, 0, TextureStageState::ColorArg1, TextureArg::Texture);
    // Stage 1's arguments for the ball; the stage itself runs only while the
    // ball is drawn, so the scene's own draws never read an empty stage.
    Stage(*device, 1, TextureStageState::ColorArg1, TextureArg::Texture);
    Stage(*device, 1, TextureStageState::ColorArg2, TextureArg::Current);
    Stage(*device, 1, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::Disable));
}

// Only the two scroll quads lose their textures here. The base level handles the rest.
void DS_GlassBallLight::OnLostDevice()
{
    DS_2D_Light::OnLostDevice();
    m_scrollA.ReleaseTexture();
    m_scrollB.ReleaseTexture();
}

// ---- backdrop and picture -----------------------------------------------------

int DS_GlassBallLight::BackdropPictureMode(int requested) const
{
    // Only the picture backdrop (mode 1) follows the requested picture position. The gradient
    // always fills.
    return backdropMode.value == 1 ? requested : PicturePosition::kFill;
}

void DS_GlassBallLight::SelectBackdrop()
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    const gfx::SurfaceDesc target = BackBufferSize(*device);
    const QuadVertices whole = QuadVertices::FromRect(0.0f, 0.0f, static_cast<float>(target.width),
                                                      static_cast<float>(target.height));
    // Mode 1 shows the picture fitted inside the view. Any other mode shows the gradient filling
    // the target.
    if (backdropMode.value == 1) {
        m_backdrop.SetTexture(*device, m_picture.texture.Get(), whole);
        m_ballPictureMode = PicturePosition::kFit;
    } else {
        m_backdrop.SetTexture(*device, m_gradient.Get(), whole);
        m_ballPictureMode = PicturePosition::kFill;
    }
    ApplyView(m_viewQuad);
    ApplyView(m_viewQuad);
}

void DS_GlassBallLight::LoadPicture()
{
    DS_DocResManager* manager = CurrentDocResManager();
    gfx::Device* device = GetResourceDevice();
    if (!manager || !device)
        return;
    // A plain picture is no texture set: the link's picture then.
    const TextureSetEntry* entry = &manager->GetTextureSet(pictureLink);
    if (!entry->HasTexture())
        entry = &manager->GetTexture(pictureLink);
    // m_picture's width and height then drive the aspect, fit and pan calculations in FitBackdrop,
    // PlaceBars and PictureAspect.
    m_picture = entry->GetFirst();
    if (backdropMode.value == 1) {
        const gfx::SurfaceDesc target = BackBufferSize(*device);
        m_backdrop.SetTexture(*device, m_picture.texture.Get(),
                              QuadVertices::FromRect(0.0f, 0.0f, static_cast<float>(target.width),
                                                     static_cast<float>(target.height)));
        ApplyView(m_viewQuad);
    }
}

// ---- views ------------------------------------------------------------------------

float DS_GlassBallLight::ViewWidth() const
{
    return ViewRectOfQuad(m_viewQuad).width;
}

float DS_GlassBallLight::ViewHeight() const
{
    return ViewRectOfQuad(m_viewQuad).height;
}

// Worked example with size 100, lens 0, fit ratio 1 and zoom 1: scale = 1 and the camera stays at
// -600. With size 0, scale = 0.25 and the camera moves back to -2400, so the ball looks smaller.
// If the zoom or fit is still 0, the scale fails IsPositive and the base distance is kept.
void DS_GlassBallLight::UpdateDerived()
{
    const float size = static_cast<float>(ballSize.value);
    const float e = static_cast<float>(lensStrength.value) * 0.5f;
    const float scale = (size * 0.75f / 100.0f + 0.25f) * (m_fitRatioY * m_zoomX);
    m_cameraZ = IsPositive(scale) ? kBaseCameraZ / scale : kBaseCameraZ;
    // With the same values, bumpScale = (1.105 + 0.385) * 1.05 = 1.5645. A larger lens strength
    // raises it by the factor (e/100 + 1).
    m_bumpScale = (m_fitRatioY * size * m_zoomX / 100.0f * 1.105f + 0.385f) * 1.05f * (e / 100.0f + 1.0f);
    // Ranges from 0.125 at lens 0 to 0.25 at lens 200 (e = 100). It sets how far the swing shifts
    // the bump lookup.
    m_swingAmplitude = e * 0.125f / 100.0f + 0.125f;
}

void DS_GlassBallLight::ApplyView(const QuadVertices& quad)
{
    DS_2D_Light::ApplyView(quad);
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    m_camera.SetView(*device, m_viewQuad, PixelSize{m_picture.width, m_picture.height}, m_ballPictureMode,
                     m_viewPushed);
    // The first call uses the zoom and fit ratio left from the previous fit. FitBackdrop refreshes
    // them, and the second call recomputes the camera distance and bump scale from the fresh
    // values.
    UpdateDerived();
    FitBackdrop(m_viewQuad);
    UpdateDerived();
    ApplyCameraView(PicturePosition::kFit, m_viewPushed);
}

// Fits the picture inside the view with its aspect ratio kept, then applies the view's zoom and
// pan to the backdrop. It also derives the fit ratios and places the bars.
void DS_GlassBallLight::FitBackdrop(const QuadVertices& quad)
{
    gfx::Device* device = GetResourceDevice();
    const RenderContext* context = g_RenderContextTls;
    if (!device || !context)
        return;
    const FitRect view = ViewRectOfQuad(quad);
    const float pw = static_cast<float>(m_picture.width), ph = static_cast<float>(m_picture.height);
    FitRect fitted = view;
    if (IsPositive(pw) && IsPositive(ph) && IsPositive(view.width) && IsPositive(view.height)) {
        const float r = ph / pw;
        // Letterboxes the picture. A 500x1000 picture (r = 2) in an 800x800 view gets width 400
        // and is centred with x offset 200. A 1000x500 picture (r = 0.5) gets height 400 and y
        // offset 200. Without positive sizes, the whole view is used.
        if (r > view.height / view.width) {
            fitted.width = view.height / r;
            fitted.x = view.x + (view.width - fitted.width) * 0.5f;
        } else {
            fitted.height = view.width * r;
            fitted.y = view.y + (view.height - fitted.height) * 0.5f;
        }
    }
    QuadVertices fittedQuad = QuadVertices::FromRect(fitted.x, fitted.y, fitted.width, fitted.height);
    // Outside a pushed view, the fitted rectangle is converted to the device target's scale.
    if (!m_ballViewPushed)
        fittedQuad.ScaleToTarget(*device, static_cast<int>(view.width), static_cast<int>(view.height));
    // Reads the left edge from corner 0, the right from corner 3, the top from corner 1 and the
    // bottom from corner 0.
    const float left = fittedQuad.vertices[0].x, right = fittedQuad.vertices[3].x;
    const float top = fittedQuad.vertices[1].y, bottom = fittedQuad.vertices[0].y;

    const ViewState& state = context->GetViewState();
    math::Matrix m;
    // Zoom is the diagonal of the combined base and mode-scale matrix. Pan is its translation
    // divided by that scale and expressed over the picture's pixel size. A zero scale or picture
    // size gives zero pan.
    math::MatrixMultiply(&m, state.base, state.modeScale);
    m_zoomX = m.m[0][0];
    m_zoomY = m.m[1][1];
    m_panX = m.m[0][0] != 0.0f && IsPositive(pw) ? m.m[3][0] / m.m[0][0] * m_zoomX * (right - left) / pw : 0.0f;
    m_panY = m.m[1][1] != 0.0f && IsPositive(ph) ? m.m[3][1] / m.m[1][1] * m_zoomY * (bottom - top) / ph : 0.0f;

    QuadVertices backdrop = fittedQuad;
    // Scales each corner about the top-left edge by the zoom, then shifts it by the pan.
    for (QuadVertex& corner : backdrop.vertices) {
        corner.x = left + m_zoomX * (corner.x - left) + m_panX;
        corner.y = top + m_zoomY * (corner.y - top) + m_panY;
    }
    m_backdrop.SetPositions(Corners(backdrop));

    const float scaledLeft = m_zoomX * left, scaledWidth = m_zoomX * (right - left);
    const float scaledTop = m_zoomY * top, scaledHeight = m_zoomY * (bottom - top);
    // The fit ratio is the scaled width's share once a margin of trunc(left) + 1 is added on both
    // sides. For example, scaledWidth 800 and scaledLeft 99.6 give a margin of 100, so the ratio
    // is 800 / 1000 = 0.8.
    const float denominatorX = scaledWidth + 2.0f * (std::trunc(scaledLeft) + 1.0f);
    const float denominatorY = scaledHeight + 2.0f * (std::trunc(scaledTop) + 1.0f);
    m_fitRatioX = denominatorX != 0.0f ? scaledWidth / denominatorX : 0.0f;
    m_fitRatioY = denominatorY != 0.0f ? scaledHeight / denominatorY : 0.0f;
    PlaceBars(left, right, top, bottom, scaledWidth, scaledHeight);
}

void DS_GlassBallLight::PlaceBars(float left, float right, float top, float bottom, float scaledWidth,
                                  float scaledHeight)
{
    const RenderContext* context = g_RenderContextTls;
    if (!context)
        return;
    const ViewState& state = context->GetViewState();
    const float pw = static_cast<float>(m_picture.width), ph = static_cast<float>(m_picture.height);
    const float sx = state.inverseModeScaleX, sy = state.inverseModeScaleY;
    // Shifts the picture's edges by the mode translation, taken in picture pixels and scaled to
    // the view. Without a picture size there is no shift.
    const float lb = left + (IsPositive(pw) ? state.modeTranslationX * sx * scaledWidth / pw : 0.0f);
    const float rb = lb + sx * (right - left);
    const float tb = top + (IsPositive(ph) ? state.modeTranslationY * sy * scaledHeight / ph : 0.0f);
    const float bb = tb + sy * (bottom - top);
    // The side bars are trunc(lb) + 1 wide and the caps trunc(tb) + 1 high. This uses the same
    // margin rule as the fit ratios, so the bars cover what lies outside the picture.
    const float sideWidth = std::trunc(lb) + 1.0f, capHeight = std::trunc(tb) + 1.0f;
    const float barHeight = std::trunc(bb - tb), barWidth = std::trunc(rb - lb);
    m_bars[kLeftBar].WritePositions(QuadVertices::FromRect(0.0f, 0.0f, sideWidth, barHeight));
    // The right bar starts at the picture's right edge and has the left bar's width, so the
    // margins on the two sides match.
    m_bars[kRightBar].WritePositions(QuadVertices::FromRect(rb, 0.0f, sideWidth, barHeight));
    m_bars[kTopBar].WritePositions(QuadVertices::FromRect(0.0f, 0.0f, barWidth, capHeight));
    m_bars[kBottomBar].WritePositions(QuadVertices::FromRect(0.0f, bb, barWidth, capHeight));
}

void DS_GlassBallLight::SetPictureMode(int pictureMode)
{
    m_ballPictureMode = BackdropPictureMode(pictureMode);
    ApplyView(m_viewQuad);
}

// Saves the mode and view quad for PopView. A render-target push leaves the ball's view alone and
// only passes through to the base.
void DS_GlassBallLight::PushView(std::uint32_t width, std::uint32_t height, int pictureMode)
{
    m_savedPictureMode = m_ballPictureMode;
    m_savedViewQuad = m_viewQuad;
    // Set before ApplyView, so FitBackdrop skips the device-target scaling and SetBallTransforms
    // uses the view size.
    m_ballViewPushed = true;
    if (pictureMode != PicturePosition::kRenderTarget) {
        m_ballPictureMode = BackdropPictureMode(pictureMode);
        ApplyView(m_viewQuad);
        ApplyView(QuadVertices::FromRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    }
    DS_2D_Light::PushView(width, height, pictureMode);
}

// Undoes PushView: the flag is cleared first, so that the fits below scale to the device target
// again.
void DS_GlassBallLight::PopView()
{
    m_ballViewPushed = false;
    ApplyView(m_savedViewQuad);
    m_ballPictureMode = BackdropPictureMode(m_savedPictureMode);
    ApplyView(m_viewQuad);
    DS_2D_Light::PopView();
}

bool DS_GlassBallLight::NeedsRenderTarget() const
{
    // Only the non-plain light needs the scene in a target, because that target is what gets
    // mapped through the ball.
    return plain.value == 0;
}

bool DS_GlassBallLight::AddBoundingRect(BoundingRectList& rects) const
{
    return AddPictureBoundingRect(rects);
}

// ---- the turning clock ---------------------------------------------------------

double DS_GlassBallLight::SharedPhase()
{
    return TurnClock().phase;
}

void DS_GlassBallLight::UpdateCamera(double time)
{
    DS_2D_Light::UpdateCamera(time);
    // The view is refreshed before the turn because the scroll quads in ApplyTurn are sized from
    // m_pair.
    ApplyView(m_viewQuad);
    ApplyTurn(time);
}

void DS_GlassBallLight::ApplyTurn(double time)
{
    // With no turn the swing stays at zero and this ball does not advance the shared clock.
    if (turnMode.value == kNoTurn) {
        m_swing = 0.0f;
        return;
    }
    SharedTurnClock& clock = TurnClock();
    // The first call seeds previous with the current time, so the first step adds nothing instead
    // of the whole time since zero.
    if (!clock.started) {
        clock.previous = time;
        clock.started = true;
    }
    // The phase advances by the elapsed time times the scaled speed divided by 16.
    clock.phase += static_cast<float>(time - clock.previous) * turnSpeed.Scaled() * 0.0625f;
    if (turnMode.value == kScrollOneWay || turnMode.value == kScrollOtherWay) {
        m_swing = 0.0f;
        // The sign sets the scroll direction. Half the phase per unit gives the offset.
        const double s = clock.phase * (turnMode.value == kScrollOneWay ? -0.5 : 0.5);
        const float f = FractionOf(s);
        const float w = static_cast<float>(m_pair.Width()), h = static_cast<float>(m_pair.Height());
        // The two copies tile across the width. With f = 0.25 and w = 800, A covers 200..1000 and
        // B covers -600..200, so the seam moves without a gap.
        m_scrollA.SetPositions(Corners(QuadVertices::FromRect(w * f, 0.0f, w, h)));
        m_scrollB.SetPositions(Corners(QuadVertices::FromRect(w * (f - 1.0f), 0.0f, w, h)));
    } else if (turnMode.value == kSwing) {
        // A triangle wave: a fraction of 0 gives 1, a fraction of 0.5 gives -1 and a fraction near
        // 1 gives 1 again. The swing therefore runs between 1 and -1 once every two units of
        // phase.
        m_swing = std::fabs(FractionOf(clock.phase * 0.5) * 2.0f - 1.0f) * 2.0f - 1.0f;
    }
    clock.previous = time;
}

// ---- the ball's transforms ----------------------------------------------------

float DS_GlassBallLight::PictureAspect(bool bumpPass) const
{
    // Only the picture backdrop's overlay pass uses the picture's aspect. The bump pass and the
    // gradient use the light's own size. A zero height gives 0, which CanCompose rejects.
    if (!bumpPass && backdropMode.value != 0)
        return m_picture.height > 0 ? static_cast<float>(m_picture.width) / static_cast<float>(m_picture.height)
                                    : 0.0f;
    return GetHeight() > 0 ? static_cast<float>(GetWidth()) / static_cast<float>(GetHeight()) : 0.0f;
}

// Compose divides by the view size, the aspects, the fit ratios and the zoom. It is allowed only
// when every one of them is finite and positive.
bool DS_GlassBallLight::CanCompose() const
{
    if (!m_deviceObjectsComplete || !m_ballBuffer || !m_standBuffer)
        return false;
    if (!IsPositive(ViewWidth()) || !IsPositive(ViewHeight()) || !IsPositive(PictureAspect(true)) ||
        !IsPositive(PictureAspect(false)))
        return false;
    return IsPositive(m_fitRatioX) && IsPositive(m_fitRatioY) && IsPositive(m_zoomX) && IsPositive(m_zoomY);
}

void DS_GlassBallLight::SetBallTransforms(bool bumpPass)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    float width = 0.0f, height = 0.0f;
    if (m_ballViewPushed) {
        width = ViewWidth();
        height = ViewHeight();
    } else {
        const gfx::SurfaceDesc target = BackBufferSize(*device);
        width = static_cast<float>(target.width);
        height = static_cast<float>(target.height);
    }
    // Worked example with offset 100, zoom 1, no pan and camera -600: x = 100. With the camera at
    // -1200 it becomes 200, so the ball keeps its place on screen as the camera moves back. The y
    // term divides by +600 instead, which flips its sign.
    float x = ((static_cast<float>(ballOffsetX.value) + 250.0f) * m_zoomX - 250.0f +
               m_panX * 500.0f / width / m_fitRatioX) *
              (m_cameraZ / -600.0f);
    float y = ((static_cast<float>(ballOffsetY.value) + 250.0f) * m_zoomY - 250.0f +
               m_panY * 500.0f / height / m_fitRatioY) *
              (m_cameraZ / 600.0f);
    // Picture mode shrinks the offset into the fitted picture and corrects x for the view's
    // aspect.
    if (backdropMode.value == 1) {
        y *= m_fitRatioY;
        x *= ViewWidth() / ViewHeight() * m_fitRatioX;
    }
    float tx = 0.0f, ty = 0.0f, depthScale = m_fitRatioY;
    if (bumpPass) {
        // lensStrength / 2 is an integer division: lens 101 gives 50 and k = 1.0. The lookup shift
        // follows the ball's offset and also the swing.
        const float k = 1.5f - static_cast<float>(lensStrength.value / 2) * 0.01f;
        const float r = PictureAspect(true);
        tx = m_swingAmplitude * m_swing - (x / width) * k / r;
        ty = (y / height) * k;
        depthScale = m_bumpScale;
    }
    math::Matrix world, view, projection;
    math::MatrixTranslation(&world, x, y, 0.0f);
    math::MatrixLookAtLH(&view, {0.0f, 0.0f, m_cameraZ}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    math::MatrixPerspectiveFovLH(&projection, kFieldOfView, ViewWidth() / ViewHeight(), kNear, kFar);
    device->SetTransform(gfx::TransformState::World, world);
    device->SetTransform(gfx::TransformState::View, view);
    device->SetTransform(gfx::TransformState::Projection, projection);

    // Builds a texture matrix that maps camera-space positions onto 0..1 texture space. The scale
    // and offset are 0.5, and v is flipped. The divisor den comes from a fixed depth, because
    // Count2 below applies no per-vertex divide.
    math::Matrix p;
    math::MatrixPerspectiveFovLH(&p, kFieldOfView, PictureAspect(bumpPass), kNear, kFar);
    // The length of the view translation is the camera distance, scaled by depthScale: the bump
    // scale on the bump pass, the fit ratio otherwise.
    const float d =
        std::sqrt(view.m[3][0] * view.m[3][0] + view.m[3][1] * view.m[3][1] + view.m[3][2] * view.m[3][2]) *
        depthScale;
    const float den = p.m[2][2] * d + p.m[2][3];
    m_textureMatrix = math::Matrix{};
    m_textureMatrix.m[0][0] = p.m[0][0] / den * 0.5f;
    m_textureMatrix.m[1][1] = p.m[1][1] / den * -0.5f;
    m_textureMatrix.m[0][1] = m_textureMatrix.m[1][0] = m_textureMatrix.m[2][0] = m_textureMatrix.m[2][1] = 0.0f;
    // Fraction keeps the horizontal offset within one wrap, and the wrap sampler set in
    // OnResetDevice makes the repeat seamless.
    m_textureMatrix.m[3][0] = Fraction(tx) + 0.5f;
    m_textureMatrix.m[3][1] = ty + 0.5f;
    device->SetTransform(gfx::TransformState::Texture1, m_textureMatrix);
    Stage(*device, 1, TextureStageState::TextureTransformFlags, gfx::TextureTransform::Count2);
    // Stage 1 takes its coordinates from the camera-space position and transforms only two of them
    // with m_textureMatrix.
    Stage(*device, 1, TextureStageState::TexCoordIndex, gfx::TexCoordIndex::CameraSpacePosition | 1u);
}

// ---- drawing ------------------------------------------------------------------------

void DS_GlassBallLight::DrawBackground(bool)
{
    // The scene always starts from a cleared target.
    DS_2D_Light::DrawBackground(false);
}

// Draws one four-vertex strip as two triangles. The ball and stand buffers both hold
// kBallCorners-style strips.
void DS_GlassBallLight::DrawBallStrip(gfx::Device& device, gfx::VertexBuffer* buffer) const
{
    device.SetFVF(BallVertex::kFvf);
    device.SetStreamSource(0, buffer, 0, sizeof(BallVertex));
    device.DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

void DS_GlassBallLight::DrawBars()
{
    // Bars are shown only when a picture backdrop is fitted inside the view.
    if (backdropMode.value != 1 || m_ballPictureMode != PicturePosition::kFit)
        return;
    for (ScreenQuad& bar : m_bars)
        DrawColorQuad(&bar);
}

// Shows the rendered scene as a plain quad when CanCompose refuses, so the frame still shows
// something.
void DS_GlassBallLight::DrawFallback(gfx::Device& device, RenderContext& context, gfx::Texture* scene)
{
    device.SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::Texture);
    StageOps(device, 0, gfx::TextureOp::SelectArg1, gfx::TextureOp::SelectArg1);
    Stage(device, 1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
    DrawPictureQuad(device, context, scene);
}

void DS_GlassBallLight::DrawBorderBars(bool skip)
{
    // A plain light takes the base path entirely.
    if (plain.value != 0) {
        DS_2D_Light::DrawBorderBars(skip);
        return;
    }
    gfx::Device* device = GetResourceDevice();
    RenderContext* context = g_RenderContextTls;
    if (!device || !context)
        return;
    // Without its pass the frame went straight to the target.
    if (!InRenderTarget()) {
        DrawBars();
        return;
    }
    device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    // In the scroll modes, the drawn scene is copied twice through the shifted scroll quads before
    // the target pass ends, so the two copies together give the moving tile set in ApplyTurn.
    if (turnMode.value == kScrollOneWay || turnMode.value == kScrollOtherWay) {
        if (gfx::Texture* drawn = NextPingPongTarget()) {
            Stage(*device, 0, TextureStageState::ColorArg1, TextureArg::Texture);
            StageOps(*device, 0, gfx::TextureOp::SelectArg1, gfx::TextureOp::SelectArg1);
            Stage(*device, 1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
            for (TexturedQuad* scroll : {&m_scrollA, &m_scrollB}) {
                scroll->Bind(*device);
                device->SetTexture(0, drawn);
                scroll->DrawStrip(*device);
            }
        }
    }
    gfx::Texture* scene = EndRenderTarget(false);
    if (scene) {
        if (CanCompose())
            Compose(*device, *context);
        else
            DrawFallback(*device, *context, scene);
    }
    // Drawn last, over both the composed ball and the fallback, so nothing shows outside the
    // fitted picture.
    DrawBars();
}

// The draw order matters: backdrop, bumped scene, overlays, the mask that brings the backdrop back
// around the disc, then the stand. Each later draw blends over the earlier ones, and the last
// lines reset the stage state that the scene's own draws expect.
void DS_GlassBallLight::Compose(gfx::Device& device, RenderContext&)
{
    gfx::Texture* scene = m_pair.CurrentTexture();
    // The backdrop.
    Stage(device, 0, TextureStageState::ColorArg1, TextureArg::Texture);
    StageOps(device, 0, gfx::TextureOp::SelectArg1, gfx::TextureOp::SelectArg1);
    Stage(device, 1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
    Stage(device, 1, TextureStageState::TextureTransformFlags, gfx::TextureTransform::Disable);
    m_backdrop.Bind(device);
    m_backdrop.DrawStrip(device);

    // The scene through the hemisphere.
    SetBallTransforms(true);
    device.SetTexture(0, m_bump.Get());
    device.SetTexture(1, scene);
    Stage(device, 0, TextureStageState::TexCoordIndex, 0);
    Stage(device, 0, TextureStageState::ColorArg2, TextureArg::Current);
    StageOps(device, 0, gfx::TextureOp::BumpEnvMap, gfx::TextureOp::Disable);
    Stage(device, 0, TextureStageState::BumpEnvMat00, FloatBits(0.2f));
    Stage(device, 0, TextureStageState::BumpEnvMat01, 0);
    Stage(device, 0, TextureStageState::BumpEnvMat10, 0);
    Stage(device, 0, TextureStageState::BumpEnvMat11, FloatBits(0.25f));
    Stage(device, 1, TextureStageState::ColorArg1, TextureArg::Texture);
    Stage(device, 1, TextureStageState::ColorArg2, TextureArg::Current);
    StageOps(device, 1, gfx::TextureOp::SelectArg1, gfx::TextureOp::Disable);
    DrawBallStrip(device, m_ballBuffer.Get());

    // Overlays, blended.
    SetBallTransforms(false);
    device.SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
    device.SetRenderState(RenderState::SrcBlend, StateValue(gfx::Blend::SrcAlpha));
    device.SetRenderState(RenderState::DestBlend, StateValue(gfx::Blend::InvSrcAlpha));
    // Overlays take their alpha from their own texture and blend over the bumped ball with
    // SrcAlpha / InvSrcAlpha.
    Stage(device, 0, TextureStageState::AlphaArg1, TextureArg::Texture);
    StageOps(device, 0, gfx::TextureOp::Modulate, gfx::TextureOp::SelectArg1);
    device.SetTexture(1, nullptr);
    Stage(device, 1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
    const std::pair<bool, gfx::Texture*> overlays[] = {{overlayAOn.value != 0, m_overlayA.Get()},
                                                       {overlayBOn.value != 0, m_overlayB.Get()}};
    for (const auto& [on, texture] : overlays)
        if (on && texture) {
            device.SetTexture(0, texture);
            DrawBallStrip(device, m_ballBuffer.Get());
        }

    // The mask brings the backdrop back around the disc.
    gfx::SurfaceDesc target;
    device.GetBackBufferDesc(&target);
    const float width = m_ballViewPushed ? ViewWidth() : static_cast<float>(target.width);
    const float height = m_ballViewPushed ? ViewHeight() : static_cast<float>(target.height);
    device.SetTexture(0, m_mask.Get());
    device.SetTexture(1, m_backdrop.Texture());
    StageOps(device, 1, gfx::TextureOp::SelectArg1, gfx::TextureOp::Disable);
    // The mask pass samples the backdrop through the ball's matrix with the zoom and pan undone,
    // so that the backdrop around the disc lines up with the full-screen backdrop drawn first.
    math::Matrix backdropMatrix = m_textureMatrix;
    backdropMatrix.m[0][0] /= m_zoomX;
    backdropMatrix.m[1][1] /= m_zoomY;
    backdropMatrix.m[3][0] = (backdropMatrix.m[3][0] - m_panX / width / m_fitRatioX) / m_zoomX;
    backdropMatrix.m[3][1] = (backdropMatrix.m[3][1] - m_panY / height / m_fitRatioY) / m_zoomY;
    device.SetTransform(gfx::TransformState::Texture1, backdropMatrix);
    DrawBallStrip(device, m_ballBuffer.Get());

    // The stand.
    device.SetTexture(1, nullptr);
    Stage(device, 1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
    if (standOn.value != 0 && m_stand) {
        device.SetTexture(0, m_stand.Get());
        DrawBallStrip(device, m_standBuffer.Get());
    }
    device.SetTexture(0, nullptr);
    device.SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    // Restores stage 1 to untransformed coordinate set 1 and stage 0 to plain selection, so the
    // next draws do not inherit the ball's projection.
    Stage(device, 1, TextureStageState::TextureTransformFlags, gfx::TextureTransform::Disable);
    Stage(device, 1, TextureStageState::TexCoordIndex, 1);
    StageOps(device, 0, gfx::TextureOp::SelectArg1, gfx::TextureOp::SelectArg1);
}
