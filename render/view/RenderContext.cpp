/*
 * Keeps the per-thread render context: its thread slot, the view set-up, the pan/zoom and camera
 * matrices, the world matrix and the border bars. A view is set through SetViewFromCamera, which
 * goes through SetView to SetViewForTarget and then fits the picture in the ViewState. SetPanZoom,
 * SetCameraView and the bar positions all read canvasWidth and canvasHeight, so they describe the
 * current canvas only after a view has stored its size. The first call of MakeRenderContextCurrent
 * installs a provider that reads the inverse view and scene matrices of whichever context is
 * current on the asking thread.
 */
#include "render/view/RenderContext.h"

#include "objectmodel/ShapeParams.h"
#include "platform/gfx/Device.h"
#include "platform/math/MathFunctions.h"
#include "platform/picture/Image.h"

thread_local RenderContext* g_RenderContextTls = nullptr;

namespace {

// The canvas transforms of the calling thread's current context.
bool CurrentCanvasTransforms(CanvasInverseTransforms& out)
{
    // The slot is read at call time, so a hit test sees the context current on its own thread at
    // that moment. With none, `out` is left untouched and false is returned.
    const RenderContext* context = g_RenderContextTls;
    if (!context)
        return false;
    out.inverseView = context->inverseView;
    out.inverseScene = context->inverseScene;
    return true;
}

// How far the bars reach beyond the canvas, in canvas units.
constexpr float kBarDepth = 1000.0f;

// The inverse of `m`; a singular matrix (a view or zoom of scale 0) has
// none and gives the identity, so no reader meets infinities.
math::Matrix InverseOrIdentity(const math::Matrix& m)
{
    math::Matrix inverse;
    if (!math::MatrixInverse(&inverse, nullptr, m))
        return math::Matrix{};
    return inverse;
}

// The size of the device's current render target 0 (0 x 0 when there is
// none, which gives an identity projection).
gfx::SurfaceDesc RenderTargetDesc(gfx::Device& device)
{
    gfx::SurfaceDesc desc;
    gfx::Surface* raw = nullptr;
    if (device.GetRenderTarget(0, &raw) < 0 || !raw)
        return desc;
    const auto target = gfx::Ref<gfx::Surface>::Adopt(raw);
    // If the description cannot be read, a zero-sized desc is returned rather than a partly filled
    // one.
    if (target->GetDesc(&desc) < 0)
        return gfx::SurfaceDesc{};
    return desc;
}

} // namespace

void MakeRenderContextCurrent(RenderContext* context)
{
    // Once for the process: the provider looks the context up on whichever
    // thread asks.
    static const bool providerInstalled = (SetCanvasTransformProvider(&CurrentCanvasTransforms), true);
    (void)providerInstalled;
    // Only the pointer is stored, so the context must outlive its time as current: the provider
    // and every object reach it through this slot.
    g_RenderContextTls = context;
}

// The ViewState exists from construction on, so GetViewState dereferences m_viewState without a
// check.
RenderContext::RenderContext() : m_viewState(std::make_unique<ViewState>()) {}

RenderContext::~RenderContext() = default;

FitRect ViewRectOfQuad(const QuadVertices& viewQuad)
{
    const auto& v = viewQuad.vertices;
    // Example: v[0].x = 10, v[1].y = 10, v[3].x = 790 and v[2].y = 590 give {10, 10, 780, 580}.
    return {v[0].x, v[1].y, v[3].x - v[0].x, v[2].y - v[1].y};
}

void RenderContext::SetViewFromCamera(gfx::Device& device, const QuadVertices& viewQuad, PixelSize picture,
                                      PixelSize canvas, int newMode, bool viewPushed)
{
    // The view is set first because Fit is given the viewWidth and viewHeight that SetView has
    // just stored, passed through TruncateToInt.
    SetView(device, ViewRectOfQuad(viewQuad), static_cast<float>(canvas.width),
            static_cast<float>(canvas.height), newMode);
    pictureWidth = static_cast<float>(picture.width);
    pictureHeight = static_cast<float>(picture.height);
    m_viewState->Fit(device, TruncateToInt(viewWidth), TruncateToInt(viewHeight), picture.width, picture.height,
                     newMode, viewPushed);
}

void RenderContext::SetView(gfx::Device& device, const FitRect& rect, float newCanvasWidth, float newCanvasHeight,
                            int newMode)
{
    const gfx::SurfaceDesc target = RenderTargetDesc(device);
    SetViewForTarget(rect, newCanvasWidth, newCanvasHeight, newMode, static_cast<float>(target.width),
                     static_cast<float>(target.height));
}

void RenderContext::SetViewForTarget(const FitRect& rect, float newCanvasWidth, float newCanvasHeight,
                                     int newMode, float targetWidth, float targetHeight)
{
    canvasWidth = newCanvasWidth;
    canvasHeight = newCanvasHeight;
    viewWidth = rect.width;
    viewHeight = rect.height;
    mode = newMode;

    const float w = canvasWidth;
    const float h = canvasHeight;
    const FitRect fit = FitPictureRect(w, h, rect.width, rect.height, newMode);
    // Example: a canvas 800 wide fitted as {100, 0, 800, 600} into a view 1000 wide gives (1000 -
    // 100) * 800 / 800 = 900.
    viewRightEdge = (rect.width - fit.x) * GuardedDivide(w, fit.width);

    projection = OrthoOverTarget(targetWidth, targetHeight);

    // An empty canvas collapses to the view's corner: nothing drawn on it
    // shows, and nothing stored is infinite.
    view = Scaling2D(GuardedDivide(fit.width, w), GuardedDivide(fit.height, h)) *
           Translation2D(rect.x + fit.x, rect.y + fit.y);
    // Kept with the view for the hit-test provider, which maps points back from the view to the
    // canvas.
    inverseView = InverseOrIdentity(view);

    // The bars are placed last because their corners depend on the canvas size stored above.
    PlaceBorderBars();
}

std::array<BarCorners, RenderContext::kBarCount> BorderBarCorners(float w, float h)
{
    const float d = kBarDepth;
    std::array<BarCorners, RenderContext::kBarCount> bars;
    // Example, with w = 800 and h = 600: the top bar spans x -1000 to 1800 and y -1000 to 0, the
    // right bar x 800 to 1800 and y -1000 to 1600. The bands overlap at the corners.
    bars[RenderContext::kTopBar] = {{{w + d, -d, 0}, {w + d, 0, 0}, {-d, -d, 0}, {-d, 0, 0}}};
    bars[RenderContext::kLeftBar] = {{{-d, -d, 0}, {0, -d, 0}, {-d, h + d, 0}, {0, h + d, 0}}};
    bars[RenderContext::kBottomBar] = {{{-d, h + d, 0}, {-d, h, 0}, {w + d, h + d, 0}, {w + d, h, 0}}};
    bars[RenderContext::kRightBar] = {{{w + d, h + d, 0}, {w, h + d, 0}, {w + d, -d, 0}, {w, -d, 0}}};
    return bars;
}

void RenderContext::PlaceBorderBars()
{
    const auto corners = BorderBarCorners(canvasWidth, canvasHeight);
    // Corners go over in the order BorderBarCorners gives them, and its indices match BarIndex.
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i].SetPositions(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
}

void RenderContext::SetPanZoom(float zoom, float panX, float panY)
{
    const float w = canvasWidth;
    const float h = canvasHeight;
    // Example, with w = 800, h = 600, zoom 2 and pan (0.1, 0): the point (400, 300) moves to (480,
    // 300), then to (80, 0), is scaled to (160, 0) and moves back to (560, 300).
    scene = Translation2D(panX * w, panY * h) * Translation2D(-w / 2.0f, -h / 2.0f) * Scaling2D(zoom, zoom) *
            Translation2D(w / 2.0f, h / 2.0f);
    // Read by the hit-test provider installed above.
    inverseScene = InverseOrIdentity(scene);
}

void RenderContext::SetCameraView(std::uint32_t cameraPictureWidth, std::uint32_t cameraPictureHeight,
                                  const math::Vec3& centre, float scale, bool active)
{
    cameraActive = active;
    const float w = canvasWidth;
    const float h = canvasHeight;
    // Example, with centre (500, 400), w = 800, h = 600 and scale 1: the first move is (-100,
    // -100), so the centre lands at (400, 300), which the scaling about the canvas centre leaves
    // in place.
    camera = Translation2D(w / 2.0f - centre.x, h / 2.0f - centre.y) * Translation2D(-w / 2.0f, -h / 2.0f) *
             Scaling2D(scale, scale) * Translation2D(w / 2.0f, h / 2.0f);
    // These offsets use the picture size, not the canvas size. A picture of 1600 x 1200 with
    // centre (500, 400) gives (300, 200).
    parallaxOffset.x = static_cast<float>(cameraPictureWidth) * 0.5f - centre.x;
    parallaxOffset.y = static_cast<float>(cameraPictureHeight) * 0.5f - centre.y;
}

math::Matrix* RenderContext::GetWorldMatrix(math::Matrix* out, const math::Matrix& objectMatrix) const
{
    math::Matrix world = objectMatrix;
    if (mode != PicturePosition::kRenderTarget)
        world = world * (cameraActive ? camera : scene);
    // The parallax applies whenever the camera is active, in the render-target mode too.
    if (cameraActive)
        world = world * parallax;
    *out = world;
    return out;
}

math::Matrix RenderContext::WorldMatrix(const math::Matrix& objectMatrix) const
{
    math::Matrix world;
    GetWorldMatrix(&world, objectMatrix);
    return world;
}

void RenderContext::SetWorldTransform(gfx::Device& device, const math::Matrix& objectMatrix) const
{
    device.SetTransform(gfx::TransformState::World, WorldMatrix(objectMatrix));
}

void RenderContext::ResetBorderBars(gfx::Device& device)
{
    for (ColorQuad& bar : m_bars)
        bar.SetRectColor(device, FitRect{}, gfx::kOpaqueBlack);
}

void RenderContext::DrawBorderBars(gfx::Device& device) const
{
    // All three transforms are set here, so the bars draw the same whatever an object left on the
    // device.
    device.SetTransform(gfx::TransformState::View, view);
    device.SetTransform(gfx::TransformState::Projection, projection);
    // The bars frame the canvas, not the picture under the camera.
    device.SetTransform(gfx::TransformState::World, scene);
    // Diffuse as argument 1 makes stage 0 take the bars' vertex colour instead of a texture.
    // Texture is set back afterwards for the objects drawn next.
    device.SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Diffuse);
    device.SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Diffuse);
    for (const ColorQuad& bar : m_bars) {
        bar.BindStream(device);
        bar.DrawStrip(device);
    }
    device.SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
}

void RenderContext::DestroyBorderBars()
{
    for (ColorQuad& bar : m_bars)
        bar.ReleaseBuffer();
}
