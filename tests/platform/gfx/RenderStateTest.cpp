// Render states seen in the pixels: blending (including MAX), colour write
// masks, culling with the y-down projection, user clip planes and texture
// addressing.

#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace gfx::test {
namespace {

// Adds to DeviceTest a texture that UseAlphaTarget makes and binds; keeping it in a member holds
// it for the rest of the test, and each call replaces the one before.
class RenderStateTest : public DeviceTest {
protected:
    // An A8R8G8B8 target, so that alpha is kept and can be checked.
    void UseAlphaTarget(std::uint32_t clearColor)
    {
        // Made anew on every call, so each blend case starts from a target that holds only its own
        // clear colour.
        target = MakeRenderTarget(*device, kWidth, kHeight);
        ASSERT_EQ(device->SetRenderTarget(0, target->SurfaceLevel(0).Get()), kOk);
        // The clear writes all four channels, alpha included, so the destination alpha in
        // destColor is what the blend reads.
        ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, clearColor, 1.0f, 0), kOk);
    }

    Ref<Texture> target;
};

// One blend setup traced on a single pixel: colours are 0xAARRGGBB, destColor is cleared into the
// target, srcColor is drawn over all of it, and expected is the result.
struct BlendCase {
    const char* name;
    bool enable;
    Blend src, dest;
    BlendOp op;
    std::uint32_t colorWrite;
    std::uint32_t destColor, srcColor, expected;
};

TEST_F(RenderStateTest, BlendModesCombineSourceAndTarget)
{
    // For "alpha" the source alpha 0x80 is 128/255, about 0.5. Red 0xFF * 0.5 gives 0x80, blue
    // 0xFF * 0.5 gives 0x7F, and alpha 0x80 * 0.5 + 0xFF * 0.5 gives 0xBF. Additive saturates, so
    // 0xC0 + 0x80 becomes 0xFF. MAX and MIN take the larger or smaller channel unscaled, so zero
    // factors change nothing. Reverse subtract is destination minus source: red 0x80 - 0x40 =
    // 0x40.
    const BlendCase cases[] = {
        {"off", false, Blend::One, Blend::Zero, BlendOp::Add, ColorWrite::All, 0xFF0000FF, 0x80FF0000, 0x80FF0000},
        {"alpha", true, Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, ColorWrite::All, 0xFF0000FF, 0x80FF0000,
         0xBF80007F},
        {"additive", true, Blend::One, Blend::One, BlendOp::Add, ColorWrite::All, 0xC0402010, 0x80102030, 0xFF504040},
        {"max", true, Blend::One, Blend::One, BlendOp::Max, ColorWrite::All, 0x40802010, 0x80104030, 0x80804030},
        {"min", true, Blend::One, Blend::One, BlendOp::Min, ColorWrite::All, 0x40802010, 0x80104030, 0x40102010},
        {"max ignores factors", true, Blend::Zero, Blend::Zero, BlendOp::Max, ColorWrite::All, 0x40802010, 0x80104030,
         0x80804030},
        {"reverse subtract", true, Blend::One, Blend::One, BlendOp::RevSubtract, ColorWrite::All, 0xFF804030,
         0x00402010, 0xFF402020},
        {"multiply", true, Blend::Zero, Blend::SrcColor, BlendOp::Add, ColorWrite::All, 0xFFFF8040, 0xFF808080,
         0xFF804020},
        {"no alpha write", false, Blend::One, Blend::Zero, BlendOp::Add, ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue,
         0x00000000, 0xFF123456, 0x00123456},
    };
    // Every case sets all five states, so nothing from the previous case's setup carries over into
    // the next.
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseAlphaTarget(c.destColor);
        UseDiffuseOnly(*device);
        device->SetRenderState(RenderState::AlphaBlendEnable, c.enable ? kTrue : kFalse);
        device->SetRenderState(RenderState::SrcBlend, std::uint32_t(c.src));
        device->SetRenderState(RenderState::DestBlend, std::uint32_t(c.dest));
        device->SetRenderState(RenderState::BlendOp, std::uint32_t(c.op));
        device->SetRenderState(RenderState::ColorWriteEnable, c.colorWrite);
        // The quad covers the whole target and pixel (7, 5) is checked. One step of slack per
        // channel covers rounding, such as the 191.25 alpha of the "alpha" case.
        ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, kWidth, kHeight, c.srcColor)), kOk);
        EXPECT_COLOR_NEAR(ReadTarget(*device)[5 * kWidth + 7], c.expected, 1);
    }
}

// States stay as set until set again: a second draw blends the same way
// without the caller repeating anything, and a clear ignores the write mask.
TEST_F(RenderStateTest, StatesPersistAcrossDrawsAndClearsWriteEveryChannel)
{
    // The mask leaves out alpha, so alpha stays at the cleared 0x00 while red adds 0x20 + 0x20 =
    // 0x40 over the two draws. BlendOp is never set here, so the 0x40 relies on its starting value
    // adding.
    UseAlphaTarget(0x00000000);
    UseDiffuseOnly(*device);
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetRenderState(RenderState::SrcBlend, std::uint32_t(Blend::One));
    device->SetRenderState(RenderState::DestBlend, std::uint32_t(Blend::One));
    device->SetRenderState(RenderState::ColorWriteEnable, ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, kWidth, kHeight, 0xFF200000)), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0x00400000u);
    // Clear ignores ColorWriteEnable: alpha becomes 0xFF although the mask still excludes it.
    ASSERT_EQ(device->Clear(0, nullptr, ClearFlags::Target, 0xFF00FF00, 1.0f, 0), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF00FF00u);
}

TEST_F(RenderStateTest, ClearLimitedToRectangles)
{
    // Rects are left, top, right, bottom, with right and bottom excluded. The first covers x 2 to
    // 4 on row 3 only; the second runs past the target and is cut to its edge.
    const Rect rects[] = {{2, 3, 5, 4}, {10, 10, 40, 40}};
    ASSERT_EQ(device->Clear(2, rects, ClearFlags::Target, 0xFFFFFFFF, 1.0f, 0), kOk);
    const auto pixels = ReadTarget(*device);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = (x >= 2 && x < 5 && y == 3) || (x >= 10 && y >= 10);
            // Pixels outside both rects keep the opaque black the target starts with. x and y are
            // streamed so that a failure names the pixel.
            EXPECT_EQ(Pixel(pixels, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

// Whether each winding is expected to survive one cull mode.
struct CullCase {
    Cull mode;
    bool clockwiseDrawn, counterClockwiseDrawn;
};

// Windings are named as they appear on the target (y down), for vertices
// through a y-down projection and for pre-transformed ones alike.
TEST_F(RenderStateTest, CullModesNameTheWindingSeenOnTheTarget)
{
    UseScreenProjection();
    UseDiffuseOnly(*device);
    // Top-left, top-right, bottom-left: clockwise on the screen.
    const std::vector<XyzDiffuse> clockwise{{1, 1, 0, 0xFFFFFFFF}, {15, 1, 0, 0xFFFFFFFF}, {1, 15, 0, 0xFFFFFFFF}};
    // Swapping the last two vertices reverses the winding while covering the same pixels.
    const std::vector<XyzDiffuse> counterClockwise{clockwise[0], clockwise[2], clockwise[1]};
    // Copies the positions to pre-transformed vertices with z 0 and rhw 1, so the second path
    // draws the same triangle with no transforms applied.
    auto screen = [](const std::vector<XyzDiffuse>& v) {
        std::vector<XyzRhwDiffuse> out;
        for (const XyzDiffuse& p : v)
            out.push_back({p.x, p.y, 0, 1, p.color});
        return out;
    };
    const CullCase cases[] = {
        {Cull::CounterClockwise, true, false}, // the default
        {Cull::Clockwise, false, true},
        {Cull::None, true, true},
    };
    for (const CullCase& c : cases) {
        device->SetRenderState(RenderState::CullMode, std::uint32_t(c.mode));
        for (bool preTransformed : {false, true}) {
            for (bool cw : {true, false}) {
                SCOPED_TRACE(std::to_string(int(c.mode)) + (preTransformed ? " pre-transformed" : " transformed") +
                             (cw ? " clockwise" : " counter-clockwise"));
                // Cleared before every draw, so a pixel left by the previous winding or mode
                // cannot pass as drawn.
                device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
                const auto& triangle = cw ? clockwise : counterClockwise;
                // The 0x42 vertices go through the y-down screen projection, while the 0x44 ones
                // are taken as screen positions; both must cull alike.
                ASSERT_EQ(preTransformed ? Draw(*device, 0x44, screen(triangle), PrimitiveType::TriangleList)
                                         : Draw(*device, 0x42, triangle, PrimitiveType::TriangleList),
                          kOk);
                const bool drawn = cw ? c.clockwiseDrawn : c.counterClockwiseDrawn;
                // Pixel (3, 3) is inside the triangle, since 3 + 3 is below the hypotenuse x + y =
                // 16. It is therefore white exactly when the triangle is not culled.
                EXPECT_EQ(ReadTarget(*device)[3 * kWidth + 3], drawn ? 0xFFFFFFFFu : 0xFF000000u);
            }
        }
    }
    // A freshly built DeviceState shows the default directly, apart from anything this test set on
    // the device.
    DeviceState defaults(true);
    EXPECT_EQ(defaults.GetRenderState(RenderState::CullMode), std::uint32_t(Cull::CounterClockwise));
}

// Which columns of the row y = 8 a full-target quad leaves white.
std::vector<bool> WhiteColumns(const std::vector<std::uint32_t>& pixels, std::uint32_t width)
{
    // Reads only row 8, so pixels must hold at least 9 rows of width.
    std::vector<bool> white;
    for (std::uint32_t x = 0; x < width; ++x)
        white.push_back(pixels[8 * width + x] == 0xFFFFFFFFu);
    return white;
}

std::vector<bool> Columns(std::uint32_t from, std::uint32_t to, std::uint32_t width)
{
    // Marks the half-open range [from, to). to must not exceed width, as white has only width
    // entries.
    std::vector<bool> white(width);
    for (std::uint32_t x = from; x < to; ++x)
        white[x] = true;
    return white;
}

// Planes are in world space and keep points with a x + b y + c z + d >= 0;
// the player keeps canvas x from 0 to e with planes (1, 0, 0, 0) and
// (-1, 0, 0, e). The clipped edges then rasterise like any edge: pixel
// centres on a left edge are drawn, on a right edge they are not.
TEST_F(RenderStateTest, ClipPlanesKeepTheirWorldSpaceSide)
{
    UseScreenProjection();
    UseDiffuseOnly(*device);
    // The quad covers world x from -4 to 12; the world transform moves it by +4.
    const std::vector<XyzDiffuse> quad{
        {-4, 16, 0, 0xFFFFFFFF}, {-4, 0, 0, 0xFFFFFFFF}, {12, 16, 0, 0xFFFFFFFF}, {12, 0, 0, 0xFFFFFFFF}};
    // After the shift the quad spans world x 0 to 16, the whole target width, so any missing
    // column was cut by a plane.
    math::Matrix shift;
    math::MatrixTranslation(&shift, 4, 0, 0);
    ASSERT_EQ(device->SetTransform(TransformState::World, shift), kOk);

    const float keepRight[4] = {1, 0, 0, -8}; // x >= 8
    const float keepLeft[4] = {-1, 0, 0, 10}; // x <= 10
    ASSERT_EQ(device->SetClipPlane(0, keepRight), kOk);
    // Using plane 3 rather than 1 shows that enable bit i belongs to plane i, not to the order in
    // which planes were set.
    ASSERT_EQ(device->SetClipPlane(3, keepLeft), kOk);

    struct Case {
        std::uint32_t enable;
        std::vector<bool> expected;
    };
    // With both planes on, x from 8 to 10 survives. Centres 8.5 and 9.5 are inside and 10.5 is
    // not, which leaves columns 8 and 9.
    const Case cases[] = {
        {0, Columns(0, 16, kWidth)},
        {1u << 0, Columns(8, 16, kWidth)},
        {1u << 3, Columns(0, 10, kWidth)},
        {(1u << 0) | (1u << 3), Columns(8, 10, kWidth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enable);
        device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->SetRenderState(RenderState::ClipPlaneEnable, c.enable), kOk);
        ASSERT_EQ(Draw(*device, 0x42, quad), kOk);
        EXPECT_EQ(WhiteColumns(ReadTarget(*device), kWidth), c.expected);
    }

    // Pre-transformed vertices are not clipped.
    device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    // Both planes are still enabled from the last case, yet all 16 columns come out white.
    ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, kWidth, kHeight, 0xFFFFFFFF)), kOk);
    EXPECT_EQ(WhiteColumns(ReadTarget(*device), kWidth), Columns(0, 16, kWidth));
}

// A 2 x 1 texture (red, green) over u from -1 to 3 across 16 pixels, point
// sampled: each texel covers two pixels, the address mode decides the rest.
TEST_F(RenderStateTest, AddressModesRepeatMirrorClampOrUseTheBorder)
{
    constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
    // Two texels side by side: u below 0.5 samples red, and u from 0.5 up to 1 samples green.
    Ref<Texture> texture = MakeTexture(*device, 2, 1, {R, G});
    ASSERT_EQ(device->SetTexture(0, texture.Get()), kOk);
    struct Case {
        TextureAddress mode;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {TextureAddress::Wrap, {R, R, G, G, R, R, G, G, R, R, G, G, R, R, G, G}},
        {TextureAddress::Mirror, {G, G, R, R, R, R, G, G, G, G, R, R, R, R, G, G}},
        {TextureAddress::Clamp, {R, R, R, R, R, R, G, G, G, G, G, G, G, G, G, G}},
        {TextureAddress::Border, {B, B, B, B, R, R, G, G, B, B, B, B, B, B, B, B}},
    };
    // Set once before the loop; only the Border case reaches it.
    ASSERT_EQ(device->SetSamplerState(0, SamplerState::BorderColor, B), kOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_EQ(device->SetSamplerState(0, SamplerState::AddressU, std::uint32_t(c.mode)), kOk);
        // Pixel x has its centre at u = -1 + (x + 0.5) / 4. Pixel 2 gives u = -0.375, which Wrap
        // moves to 0.625 (green), Mirror to 0.375 (red) and Clamp to 0 (red), while Border
        // replaces it with blue.
        ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight, 0xFFFFFFFF, -1, 0.25f, 3, 0.75f)), kOk);
        const auto pixels = ReadTarget(*device);
        // Only row 8 is compared; the texture is one texel high, so every row would show the same.
        EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin() + 8 * kWidth, pixels.begin() + 9 * kWidth), c.expected);
    }
}

TEST_F(RenderStateTest, LinearFilteringBlendsNeighbouringTexels)
{
    Ref<Texture> texture = MakeTexture(*device, 2, 1, {0xFF000000, 0xFFFFFFFF});
    ASSERT_EQ(device->SetTexture(0, texture.Get()), kOk);
    // Clamp keeps the filter from pulling in the other texel at the ends, so pixels 0 and 15 stay
    // pure black and pure white.
    device->SetSamplerState(0, SamplerState::AddressU, std::uint32_t(TextureAddress::Clamp));
    // Two texels spread over 16 pixels are magnified, so only MagFilter decides and MinFilter is
    // left alone.
    device->SetSamplerState(0, SamplerState::MagFilter, std::uint32_t(TextureFilter::Linear));
    // Pixel 8 of 16 sits at u = 0.5: halfway between the two texel centres.
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    const auto pixels = ReadTarget(*device);
    // Three steps of slack per channel cover rounding in the filter's weights around the halfway
    // mix.
    EXPECT_COLOR_NEAR(Pixel(pixels, 8, 8), 0xFF808080u, 3);
    EXPECT_EQ(Pixel(pixels, 0, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 15, 8), 0xFFFFFFFFu);
}

TEST_F(RenderStateTest, DepthTestAndWriteFollowTheirStates)
{
    UseDiffuseOnly(*device);
    device->SetRenderState(RenderState::ZEnable, kTrue);
    // Gives every vertex the same z, so the whole square sits at one depth.
    auto rect = [](float z, std::uint32_t color) {
        std::vector<XyzRhwDiffuse> v = ScreenColorRect(0, 0, 16, 16, color);
        for (XyzRhwDiffuse& p : v)
            p.z = z;
        return v;
    };
    // Red at 0.5 writes depth 0.5 along with the colour.
    ASSERT_EQ(Draw(*device, 0x44, rect(0.5f, 0xFFFF0000)), kOk);
    ASSERT_EQ(Draw(*device, 0x44, rect(0.7f, 0xFF00FF00)), kOk); // behind: rejected by LessEqual
    EXPECT_EQ(ReadTarget(*device)[0], 0xFFFF0000u);
    device->SetRenderState(RenderState::ZWriteEnable, kFalse);
    ASSERT_EQ(Draw(*device, 0x44, rect(0.3f, 0xFF0000FF)), kOk); // in front, but leaves depth at 0.5
    // White at 0.4 is tested against the 0.5 still stored. Had blue written 0.3, white would be
    // rejected and blue would stay.
    ASSERT_EQ(Draw(*device, 0x44, rect(0.4f, 0xFFFFFFFF)), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0xFFFFFFFFu);
    device->SetRenderState(RenderState::ZEnable, kFalse);
    // With the test off, green at 0.9 is drawn although it lies behind the stored 0.5.
    ASSERT_EQ(Draw(*device, 0x44, rect(0.9f, 0xFF00FF00)), kOk);
    EXPECT_EQ(ReadTarget(*device)[0], 0xFF00FF00u);
}

TEST_F(RenderStateTest, AlphaTestDiscardsByAlphaReference)
{
    UseDiffuseOnly(*device);
    device->SetRenderState(RenderState::AlphaTestEnable, kTrue);
    device->SetRenderState(RenderState::AlphaRef, 0x80);
    device->SetRenderState(RenderState::AlphaFunc, std::uint32_t(Cmp::GreaterEqual));
    // 0x7F against reference 0x80 fails GreaterEqual while 0x80 passes, testing the boundary on
    // both sides.
    ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(0, 0, 8, 16, 0x7FFFFFFF)), kOk);
    ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(8, 0, 16, 16, 0x80FFFFFF)), kOk);
    const auto pixels = ReadTarget(*device);
    // The left half keeps the opaque black it started with; the right half is white.
    EXPECT_EQ(Pixel(pixels, 2, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 12, 2), 0xFFFFFFFFu);
}

} // namespace
} // namespace gfx::test
