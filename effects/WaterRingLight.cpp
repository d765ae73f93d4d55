/*
 * Drives a rippling water surface drawn over a 2D light's picture or over its finished frame.
 * CreateDeviceObjects copies the stored values into the grid's factors, builds a fixed top-down
 * water camera and a specular-only material, and sizes the grid. OnResetDevice reapplies the
 * device state and rebuilds the grid, and OnLostDevice drops the grid's buffers. Each UpdateCamera
 * call may add a drop and then steps the grid. DrawBackground (mode 0) or DrawBorderBars (mode 1,
 * after the render-target pass) then draws the grid through DrawWater, textured with the picture
 * or with the frame.
 */
#include "effects/WaterRingLight.h"

#include <cmath>

#include "effects/LightStageStates.h"
#include "objectmodel/StoredParams.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABObjConstructor.h"
#include "render/resources/DocResManager.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;
namespace TextureArg = gfx::TextureArg;
using gfx::StateValue;

// The water camera's position, 120 units straight above the plane's centre; the grid also uses it
// as the eye when it computes refraction on each step.
constexpr math::Vec3 kEye{0.0f, DS_WaterRingLight::kCameraHeight, 0.0f};
// Half the plane's 30-unit height, so 15; the top of the projection and its vertical offsets are
// measured from it.
constexpr float kHalfPlaneHeight = DS_WaterRingLight::kPlaneHeight * 0.5f;
// The shade-mode value of Gouraud shading (the only one the device knows).
constexpr std::uint32_t kGouraudShading = 2;

// Lighting and specular are switched together, so a lit draw gets the water's highlights and an
// unlit one gets none.
void SetLit(gfx::Device& device, bool on)
{
    device.SetRenderState(RenderState::Lighting, on ? gfx::kTrue : gfx::kFalse);
    device.SetRenderState(RenderState::SpecularEnable, on ? gfx::kTrue : gfx::kFalse);
}

// Stage 0 passes the texture's colour and alpha through, not modulated by vertex colour or
// lighting.
void SelectTextureStage0(gfx::Device& device)
{
    device.SetTextureStageState(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::SelectArg1));
    device.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    device.SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Current);
    device.SetTextureStageState(0, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::SelectArg1));
    device.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    device.SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Current);
}

// Runs a base draw of the objects with fixed-function lighting off, then
// turns it back on: the light draws its water lit, and an object's draw
// leaves the device as the water wants it.
template <class Draw>
void Unlit(Draw&& draw)
{
    gfx::Device* device = GetResourceDevice();
    if (device)
        device->SetRenderState(RenderState::Lighting, gfx::kFalse);
    draw();
    if (device)
        device->SetRenderState(RenderState::Lighting, gfx::kTrue);
}

// Rejects NaN, infinities, zero and negatives, so the ratios and widths that get divided by are
// never degenerate.
bool IsUsable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

// ---- construction and stored form ------------------------------------------------

DS_WaterRingLight::DS_WaterRingLight() = default;
DS_WaterRingLight::~DS_WaterRingLight() = default;

// Versions 1 and below hold only the mode before the base level. From version 2 the nine grid and
// light values come first, in the order Save writes them, so the two lists must change together.
bool DS_WaterRingLight::ReadBody(ArchiveReader ar, std::int32_t version)
{
    if (version > 1) {
        ReadParamValue(ar, timeStepValue);
        ReadParamValue(ar, densityValue);
        ReadParamValue(ar, resolutionValue);
        ReadParamValue(ar, dropStrengthValue);
        ReadParamValue(ar, dampingValue);
        ReadParamValue(ar, refractionDepthValue);
        ReadChangedParamValue(ar, dropRate);
        ReadChangedParamValue(ar, specularLevel);
        ReadChangedParamValue(ar, specularPower);
    }
    ReadParamValue(ar, mode);
    DS_2D_Light::Load(ar, *this);
    return true;
}

void DS_WaterRingLight::Save(ArchiveWriter ar) const
{
    // Writes the class name and version 2 first; ReadBody receives that version and reads the
    // values back in this same order.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    for (const auto* value : {&timeStepValue, &densityValue, &resolutionValue, &dropStrengthValue, &dampingValue,
                              &refractionDepthValue})
        WriteParamValue(ar, *value);
    WriteParamValue(ar, dropRate);
    WriteParamValue(ar, specularLevel);
    WriteParamValue(ar, specularPower);
    WriteParamValue(ar, mode);
    DS_2D_Light::Save(ar);
}

// ---- grid factors ---------------------------------------------------------------------

float DS_WaterRingLight::TimeStepFactor() const
{
    // A stored 0 gives 1.0 and each step adds 0.02, so 50 gives 2.0; the grid multiplies each
    // velocity by this when it moves heights.
    return 1.0f + static_cast<float>(timeStepValue.value) * 0.02f;
}

float DS_WaterRingLight::RowDensity() const
{
    // A stored 0 gives 1.0 and 50 gives 1.5; Init multiplies the row count by this, so the same
    // columns get half again as many rows.
    return 1.0f + static_cast<float>(densityValue.value) * 0.01f;
}

float DS_WaterRingLight::Resolution() const
{
    // A stored 0 gives 1.0, which Init turns into 128 columns; 50 gives 1.5 and 192 columns.
    return 1.0f + static_cast<float>(resolutionValue.value) * 0.01f;
}

float DS_WaterRingLight::DropStrength() const
{
    // Maps 0..100 onto 0.1..0.8. The default 50 gives 0.45, the total velocity one drop takes from
    // its 3x3 cells.
    return static_cast<float>(dropStrengthValue.value) * 0.01f * 0.7f + 0.1f;
}

float DS_WaterRingLight::Damping() const
{
    const float value = static_cast<float>(dampingValue.value);
    // Two linear pieces: 0 gives 0.9 and 49 gives about 0.988, then 50 gives 0.99 and 100 gives
    // 0.999. The upper half therefore moves in fine steps just below 1, where waves last longest.
    if (dampingValue.value < 50)
        return 0.9f + value * 0.09f * 0.02f;
    return 0.99f + (value - 50.0f) * 0.009f * 0.02f;
}

float DS_WaterRingLight::RefractionDepth() const
{
    // The default 20 gives 0.2. This scales how far texture lookups are bent and shrinks the
    // texture coordinates by 1 %.
    return static_cast<float>(refractionDepthValue.value) * 0.01f;
}

float DS_WaterRingLight::PictureRatio() const
{
    // A picture with either side 0 reports 0, which IsUsable then rejects.
    if (GetWidth() == 0 || GetHeight() == 0)
        return 0.0f;
    return static_cast<float>(GetHeight()) / static_cast<float>(GetWidth());
}

// ---- device lifetime ------------------------------------------------------------------

void DS_WaterRingLight::SetupGrid()
{
    // The plane is always 30 units tall and 30 / ratio wide, about 53.3 for a ratio of 0.5625, so
    // the grid matches the picture's aspect.
    const float ratio = PictureRatio();
    if (!IsUsable(ratio) || !IsUsable(kPlaneHeight / ratio))
        return;
    // Init zeroes every cell and recreates the buffers, so any ripples in progress are lost; the
    // single drop starts the motion again.
    m_grid.Init(Resolution(), kPlaneHeight / ratio, kPlaneHeight, RowDensity());
    m_grid.AddDrop();
}

void DS_WaterRingLight::CreateDeviceObjects()
{
    // The base objects come first; the grid then points at the shared refraction table.
    DS_2D_Light::CreateDeviceObjects();
    m_grid.BuildRefractionTable();
    // A quarter turn about X plus a move to kEye makes the camera look straight down on the
    // horizontal plane; its inverse is the water's view.
    math::MatrixRotationX(&m_waterCamera, -1.5707964f);
    m_waterCamera.m[3][0] = kEye.x;
    m_waterCamera.m[3][1] = kEye.y;
    m_waterCamera.m[3][2] = kEye.z;
    math::MatrixInverse(&m_view, nullptr, m_waterCamera);
    // The grid factors are copied only here, so changed stored values reach the simulation only on
    // the next CreateDeviceObjects.
    m_grid.timeStep = TimeStepFactor();
    m_grid.dropStrength = DropStrength();
    m_grid.damping = Damping();
    m_grid.refractionDepth = RefractionDepth();
    SetupGrid();
    const float level = specularLevel.Scaled();
    // A black diffuse colour leaves only the specular highlight. The scaled level sets its grey
    // and the scaled power sets its sharpness.
    m_material = gfx::Material{};
    m_material.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    m_material.specular = {level, level, level, 0.0f};
    m_material.power = specularPower.Scaled();
    if (gfx::Device* device = GetResourceDevice())
        device->SetMaterial(m_material);
}

void DS_WaterRingLight::SetLightAndMaterial(gfx::Device& device) const
{
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = m_lightColour;
    light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction = m_lightDirection;
    // Only light 0 is set and enabled; its specular is white, so the highlight's colour comes from
    // the material's level alone.
    device.SetLight(0, light);
    device.LightEnable(0, true);
    device.SetMaterial(m_material);
}

void DS_WaterRingLight::OnResetDevice()
{
    // The blend, transform, texture-stage and sampler state the water relies on is set again here
    // after a reset. Mirror addressing makes texture coordinates bent past an edge reflect back
    // rather than wrap to the opposite side.
    if (gfx::Device* device = GetResourceDevice()) {
        device->SetRenderState(RenderState::SrcBlend, StateValue(gfx::Blend::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, StateValue(gfx::Blend::InvSrcAlpha));
        SetLightAndMaterial(*device);
        device->SetFVF(0x002); // XYZ
        device->SetTransform(gfx::TransformState::View, m_view);
        device->SetTransform(gfx::TransformState::World, m_world);
        SetLit(*device, false);
        device->SetRenderState(RenderState::ZFunc, StateValue(gfx::Cmp::LessEqual));
        device->SetRenderState(RenderState::CullMode, StateValue(gfx::Cull::None));
        device->SetRenderState(RenderState::ShadeMode, kGouraudShading);
        // Both stages take the texture and then the current colour from coordinate set 0; stage
        // 1's colour op is then disabled, so only stage 0 contributes.
        for (std::uint32_t stage : {0u, 1u}) {
            device->SetTextureStageState(stage, TextureStageState::ColorArg1, TextureArg::Texture);
            device->SetTextureStageState(stage, TextureStageState::ColorArg2, TextureArg::Current);
            device->SetTextureStageState(stage, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::Disable));
            device->SetTextureStageState(stage, TextureStageState::AlphaArg1, TextureArg::Texture);
            device->SetTextureStageState(stage, TextureStageState::AlphaArg2, TextureArg::Current);
            device->SetTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
        }
        device->SetTextureStageState(1, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Disable));
        device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
        device->SetSamplerState(0, SamplerState::MinFilter, StateValue(gfx::TextureFilter::Linear));
        device->SetSamplerState(0, SamplerState::MagFilter, StateValue(gfx::TextureFilter::Linear));
        device->SetSamplerState(0, SamplerState::AddressU, StateValue(gfx::TextureAddress::Mirror));
        device->SetSamplerState(0, SamplerState::AddressV, StateValue(gfx::TextureAddress::Mirror));
    }
    // OnLostDevice dropped the grid's buffers, so SetupGrid's Init recreates them; ApplyView then
    // fits the projection to the current target size.
    SetupGrid();
    ApplyView(m_viewQuad);
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->OnResetDevice();
    MakePair();
}

void DS_WaterRingLight::OnLostDevice()
{
    DS_2D_Light::OnLostDevice();
    // The grid's buffers are released along with the base objects; OnResetDevice rebuilds them.
    m_grid.ReleaseBuffers();
}

// ---- the clock ------------------------------------------------------------------------

void DS_WaterRingLight::UpdateCamera(double time)
{
    DS_2D_Light::UpdateCamera(time);
    // If the clock jumps back, for example on a seek, the last drop time follows it down;
    // otherwise drops would stop until time caught up.
    if (m_lastDropTime > time)
        m_lastDropTime = time;
    const float rate = dropRate.Scaled();
    // A drop is due once more than 1 / rate seconds have passed; at 0.5 drops a second one falls
    // every 2 seconds. A rate of 0 adds none, but the grid still steps every frame.
    if (rate > 0.0f && time - m_lastDropTime > 1.0f / rate) {
        m_grid.AddDrop();
        m_lastDropTime = time;
    }
    m_grid.Step(kEye);
}

// ---- views ------------------------------------------------------------------------------

void DS_WaterRingLight::ApplyView(const QuadVertices& quad)
{
    const auto& v = quad.vertices;
    // A quad whose vertices 0 and 3 share x, or 1 and 2 share y, has no area; it leaves both the
    // base view and the projection unchanged.
    if (v[0].x == v[3].x || v[1].y == v[2].y)
        return;
    DS_2D_Light::ApplyView(quad);
    gfx::Device* device = GetResourceDevice();
    const float ratio = PictureRatio();
    if (!device || !IsUsable(ratio))
        return;
    gfx::Surface* rawTarget = nullptr;
    if (device->GetRenderTarget(0, &rawTarget) != gfx::kOk || !rawTarget)
        return;
    // Adopt takes over the reference the GetRenderTarget call returned.
    const auto target = gfx::Ref<gfx::Surface>::Adopt(rawTarget);
    gfx::SurfaceDesc desc;
    target->GetDesc(&desc);
    // a is half the plane's width. The left edge stays at -a and the right edge becomes 2c - a. A
    // target as wide as the picture gives -a..a. One twice as wide gives -a..3a, putting the plane
    // over the left half. The bottom is found the same way from e below the fixed top of 15, so a
    // target twice as tall spans -45..15.
    const float a = kPlaneHeight / ratio * 0.5f;
    const float c = static_cast<float>(desc.width) / static_cast<float>(GetWidth()) * a;
    const float e = static_cast<float>(desc.height) / static_cast<float>(GetHeight()) * kHalfPlaneHeight;
    math::MatrixOrthoOffCenterRH(&m_projection, -a, c - (a - c), -(e - (kHalfPlaneHeight - e)), kHalfPlaneHeight,
                                 -1.0f, 2000.0f);
    device->SetTransform(gfx::TransformState::Projection, m_projection);
}

void DS_WaterRingLight::SetPictureModeViews(int pictureMode)
{
    // The mode is kept so that a render-target pass can restore it. Both the base view and this
    // light's projection are recomputed for the new mode.
    m_pictureMode = pictureMode;
    ApplyCameraView(pictureMode, false);
    DS_2D_Light::ApplyView(m_viewQuad);
    ApplyView(m_viewQuad);
}

void DS_WaterRingLight::SetPictureMode(int pictureMode)
{
    SetPictureModeViews(pictureMode);
}

bool DS_WaterRingLight::BeginRenderTarget()
{
    if (!DS_2D_Light::BeginRenderTarget())
        return false;
    // The picture stretches over the pass's texture, which the water then
    // lays over the view; the mode in use comes back when the pass ends.
    m_modeBeforePass = m_pictureMode;
    // In mode 1 the pass itself is the frame, so only mode 0 forces Stretch.
    if (mode.value != kFrameMode)
        SetPictureModeViews(PicturePosition::kStretch);
    return true;
}

gfx::Texture* DS_WaterRingLight::EndRenderTarget(bool clear)
{
    // Restores the mode only while a pass is open and only in mode 0, undoing the change
    // BeginRenderTarget made.
    if (InRenderTarget() && mode.value != kFrameMode)
        SetPictureModeViews(m_modeBeforePass);
    return DS_2D_Light::EndRenderTarget(clear);
}

bool DS_WaterRingLight::NeedsRenderTarget() const
{
    // Only mode 1 asks for the pass, because it needs the finished frame as the water's texture.
    return mode.value == kFrameMode;
}

bool DS_WaterRingLight::AddBoundingRect(BoundingRectList& rects) const
{
    return AddPictureBoundingRect(rects);
}

// ---- drawing ------------------------------------------------------------------------------

math::Matrix DS_WaterRingLight::WaterWorld(math::Matrix m) const
{
    const float width = m_grid.PlaneWidth(), height = m_grid.PlaneHeight();
    const float pictureWidth = static_cast<float>(GetWidth()), pictureHeight = static_cast<float>(GetHeight());
    // The picture camera's pan as a fraction of the plane; the matrix keeps
    // the camera's zoom but not its pan.
    float a = 0.0f, b = 0.0f;
    // Translation divided by scale gives the pan in picture units, which is then scaled to plane
    // units. With a 1920-pixel picture, a 53.3-unit plane and a pan of 192 at zoom 1, a is 5.33. A
    // zero scale or picture size leaves the pan at 0.
    if (m.m[0][0] != 0.0f && pictureWidth > 0.0f)
        a = width * (m.m[3][0] / m.m[0][0]) / pictureWidth;
    if (m.m[1][1] != 0.0f && pictureHeight > 0.0f)
        b = height * (m.m[3][1] / m.m[1][1]) / pictureHeight;
    // The pan is removed from m and added instead to toPlane as a plane offset.
    m.m[3][0] = 0.0f;
    m.m[3][1] = 0.0f;
    math::Matrix toPlane, fromPlane, world;
    math::MatrixTranslation(&toPlane, width * 0.5f + a, 0.0f, height * 0.5f + b);
    math::MatrixTranslation(&fromPlane, -width * 0.5f, height * 0.5f, 0.0f);
    // Multiplied in the order toPlane, water view, m, fromPlane.
    math::MatrixMultiply(&world, toPlane, m_view);
    math::MatrixMultiply(&world, world, m);
    math::MatrixMultiply(&world, world, fromPlane);
    return world;
}

bool DS_WaterRingLight::DrawWater(gfx::Texture* texture)
{
    gfx::Device* device = GetResourceDevice();
    RenderContext* context = g_RenderContextTls;
    // Any missing piece, including a grid whose buffers were never created, returns false before
    // any device state changes. DrawBorderBars relies on that false to fall back to a plain draw.
    if (!device || !context || !texture || !IsUsable(PictureRatio()) || !m_grid.Vertices() || !m_grid.Indices())
        return false;
    std::uint32_t clipPlanes = 0;
    // User clip planes are turned off for the water and set back to the saved set afterwards,
    // whether or not the draw succeeded.
    device->GetRenderState(RenderState::ClipPlaneEnable, &clipPlanes);
    device->SetRenderState(RenderState::ClipPlaneEnable, 0);
    ApplyView(m_viewQuad);
    SelectTextureStage0(*device);
    device->SetTransform(gfx::TransformState::World, m_world);
    math::Matrix m;
    // The context's world and view for m_world carry the picture camera's zoom and pan, which
    // WaterWorld folds into the water's world matrix. The view transform is then set to m_world
    // itself.
    context->GetWorldMatrix(&m, m_world);
    math::MatrixMultiply(&m, m, context->view);
    m_lastWaterWorld = WaterWorld(m);
    device->SetTransform(gfx::TransformState::Projection, m_projection);
    device->SetTransform(gfx::TransformState::View, m_world);
    device->SetTransform(gfx::TransformState::World, m_lastWaterWorld);
    SetLightAndMaterial(*device);
    // With no shader program set, the light and material set just before apply through the
    // fixed-function pipeline.
    device->SetShaderProgram(nullptr);
    device->SetTexture(0, texture);
    const bool drawn = m_grid.Draw() == gfx::kOk;
    device->SetRenderState(RenderState::ClipPlaneEnable, clipPlanes);
    return drawn;
}

void DS_WaterRingLight::DrawBackground(bool noClear)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    SetLit(*device, true);
    // Frame mode draws the normal background unlit, with the texture passed through; the water
    // comes later, over the whole frame.
    if (mode.value == kFrameMode) {
        device->SetRenderState(RenderState::Lighting, gfx::kFalse);
        SelectTextureStage0(*device);
        DS_2D_Light::DrawBackground(noClear);
    } else {
        // Outside the plane the target shows black, as around a picture.
        if (!noClear)
            device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000u, 1.0f, 0);
        // In mode 0 the water textured with the picture is drawn after binding the background, in
        // place of a plain picture draw.
        Background().Bind(*device);
        DrawWater(PictureTexture());
    }
    SetLit(*device, false);
}

void DS_WaterRingLight::DrawBorderBars(bool skip)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    SetLit(*device, true);
    if (mode.value == kFrameMode) {
        // Ends the render-target pass and takes its texture as the water's source.
        gfx::Texture* frame = EndRenderTarget(true);
        // A frame no water could be drawn over is shown as it is.
        if (frame && !DrawWater(frame)) {
            SetLit(*device, false);
            // With lighting and blending off and stage 0 passing the texture through, the frame is
            // drawn as it was rendered.
            device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
            SelectTextureStage0(*device);
            if (RenderContext* context = g_RenderContextTls)
                DrawPictureQuad(*device, *context, frame);
        }
    }
    // Lighting is left off before the base class draws the bars; the bars are skipped when skip is
    // set.
    SetLit(*device, false);
    if (!skip)
        DS_2D_Light::DrawBorderBars(false);
}

HRESULT DS_WaterRingLight::DrawColorQuad(ScreenQuad* screenQuad)
{
    // The base result is returned unchanged, and alpha blending is switched off after the base
    // draw.
    const HRESULT result = DS_2D_Light::DrawColorQuad(screenQuad);
    if (gfx::Device* device = GetResourceDevice())
        device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    return result;
}

HRESULT DS_WaterRingLight::DrawTexturedQuad(TexturedQuad& texturedQuad)
{
    gfx::Device* device = GetResourceDevice();
    if (device) {
        // With depth test and blending off and stage 0 showing only the texture, the quad draws
        // opaque. Depth test and blending are switched off again after the base draw, so the next
        // draw starts from that state.
        device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
        device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
        device->SetTextureStageState(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::SelectArg1));
    }
    const HRESULT result = DS_2D_Light::DrawTexturedQuad(texturedQuad);
    if (device) {
        device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
        device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kFalse);
    }
    return result;
}

void DS_WaterRingLight::DrawIndexedOptionalEffect(QuadBatchBuffer& batch, gfx::Effect* effect,
                                                  std::uint32_t firstQuad, std::uint32_t quadCount)
{
    // Each of the four object draws below goes through Unlit, so the base draw runs with
    // fixed-function lighting off.
    Unlit([&] { DS_2D_Light::DrawIndexedOptionalEffect(batch, effect, firstQuad, quadCount); });
}

void DS_WaterRingLight::DrawSpriteList(MeshItem& list)
{
    Unlit([&] { DS_2D_Light::DrawSpriteList(list); });
}

void DS_WaterRingLight::DrawTexturedBatch(DS_SpriteArrayObj& batch)
{
    Unlit([&] { DS_2D_Light::DrawTexturedBatch(batch); });
}

void DS_WaterRingLight::DrawMeshList(TexturedBatch& list)
{
    Unlit([&] { DS_2D_Light::DrawMeshList(list); });
}
