// The state model without GL: documented defaults, refused values, vertex
// formats, block decoding and the fixed-function key.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/picture/BlockCompression.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/FixedFunction.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/VertexFormat.h"

namespace gfx {
namespace {

// Checks a freshly constructed state against a table of expected render-state defaults, then the
// texture stage, sampler, bump matrix and transform defaults.
TEST(DeviceStateTest, StartsAtTheDocumentedDefaults)
{
    // The constructor argument sets the ZEnable default: true gives kTrue here, and false gives
    // kFalse, as checked below.
    const DeviceState state(true);
    struct Default {
        RenderState state;
        std::uint32_t value;
    };
    // Each row pairs a render state with the value a new state must report; enum values are cast
    // to the raw 32-bit form the getter returns.
    const Default renderDefaults[] = {
        {RenderState::ZEnable, kTrue},
        {RenderState::ZWriteEnable, kTrue},
        {RenderState::ZFunc, std::uint32_t(Cmp::LessEqual)},
        {RenderState::AlphaBlendEnable, kFalse},
        {RenderState::SrcBlend, std::uint32_t(Blend::One)},
        {RenderState::DestBlend, std::uint32_t(Blend::Zero)},
        {RenderState::BlendOp, std::uint32_t(BlendOp::Add)},
        {RenderState::CullMode, std::uint32_t(Cull::CounterClockwise)},
        {RenderState::Lighting, kTrue},
        {RenderState::AlphaTestEnable, kFalse},
        {RenderState::AlphaFunc, std::uint32_t(Cmp::Always)},
        {RenderState::ColorWriteEnable, 0xF},
        {RenderState::ClipPlaneEnable, 0},
        {RenderState::TextureFactor, 0xFFFFFFFF},
        {RenderState::ColorVertex, kTrue},
        {RenderState::DiffuseMaterialSource, std::uint32_t(MaterialColorSource::Color1)},
    };
    // Streaming the state's number names the failing row, since every row shares one EXPECT.
    for (const Default& d : renderDefaults)
        EXPECT_EQ(state.GetRenderState(d.state), d.value) << int(d.state);
    EXPECT_EQ(DeviceState(false).GetRenderState(RenderState::ZEnable), kFalse) << "no depth buffer";

    using S = TextureStageState;
    // Stage 0 starts enabled, with Modulate for colour and SelectArg1 for alpha, while stage 1
    // starts disabled for both.
    EXPECT_EQ(state.GetTextureStageState(0, S::ColorOp), std::uint32_t(TextureOp::Modulate));
    EXPECT_EQ(state.GetTextureStageState(1, S::ColorOp), std::uint32_t(TextureOp::Disable));
    EXPECT_EQ(state.GetTextureStageState(0, S::AlphaOp), std::uint32_t(TextureOp::SelectArg1));
    EXPECT_EQ(state.GetTextureStageState(1, S::AlphaOp), std::uint32_t(TextureOp::Disable));
    // Arguments and transform flags match on both stages; the coordinate index default equals the
    // stage number, so stage 1 reads coordinate set 1.
    for (std::uint32_t stage : {0u, 1u}) {
        EXPECT_EQ(state.GetTextureStageState(stage, S::ColorArg1), TextureArg::Texture);
        EXPECT_EQ(state.GetTextureStageState(stage, S::ColorArg2), TextureArg::Current);
        EXPECT_EQ(state.GetTextureStageState(stage, S::TexCoordIndex), stage);
        EXPECT_EQ(state.GetTextureStageState(stage, S::TextureTransformFlags), TextureTransform::Disable);
        EXPECT_EQ(state.BumpEnvMatrix(stage, 0), 0.0f);
    }
    // Sampler 5 shows that the defaults hold for samplers past the first.
    EXPECT_EQ(state.GetSamplerState(5, SamplerState::AddressU), std::uint32_t(TextureAddress::Wrap));
    EXPECT_EQ(state.GetSamplerState(5, SamplerState::MagFilter), std::uint32_t(TextureFilter::Point));
    EXPECT_EQ(state.GetSamplerState(5, SamplerState::MipFilter), std::uint32_t(TextureFilter::None));
    math::Matrix world;
    // GetTransform writes through the pointer and reports kOk; the world matrix must equal a
    // default-constructed Matrix.
    EXPECT_EQ(state.GetTransform(TransformState::World, &world), kOk);
    EXPECT_EQ(world, math::Matrix{});
}

// Every setter is fed an out-of-range index or value; each must answer kInvalidCall and leave the
// previously stored value in place.
TEST(DeviceStateTest, RefusesUnknownStatesAndValuesAndKeepsTheOldOne)
{
    DeviceState state(true);
    Light pointLight;
    pointLight.type = LightType::Point;
    struct Refused {
        const char* name;
        HRESULT result;
    };
    // The calls run in order while the array is initialised, so each result is captured before the
    // loop checks it, and the row name labels a failure. The limits tested are stages 0 and 1,
    // samplers below 16, lights below 8 and clip planes below 6; bit 6 of ClipPlaneEnable is the
    // seventh plane.
    const Refused refused[] = {
        {"unknown render state", state.SetRenderState(RenderState(3), 1)},
        {"blend 0", state.SetRenderState(RenderState::SrcBlend, 0)},
        {"blend op 6", state.SetRenderState(RenderState::BlendOp, 6)},
        {"cull 4", state.SetRenderState(RenderState::CullMode, 4)},
        {"seventh clip plane", state.SetRenderState(RenderState::ClipPlaneEnable, 1u << 6)},
        {"stage 2", state.SetTextureStageState(2, TextureStageState::ColorOp, 1)},
        {"undrawable operation", state.SetTextureStageState(0, TextureStageState::ColorOp, 7)},
        {"bump map as alpha operation", state.SetTextureStageState(0, TextureStageState::AlphaOp, 22)},
        {"temporary register argument", state.SetTextureStageState(0, TextureStageState::ColorArg1, 5)},
        {"sphere map coordinates", state.SetTextureStageState(0, TextureStageState::TexCoordIndex, 0x40000)},
        {"sampler 16", state.SetSamplerState(16, SamplerState::AddressU, 1)},
        {"mirror once", state.SetSamplerState(0, SamplerState::AddressU, 5)},
        {"point light", state.SetLight(0, pointLight)},
        {"light 8", state.LightEnable(8, true)},
        {"clip plane 6", state.SetClipPlane(6, std::array<float, 4>{}.data())},
        {"unknown transform", state.SetTransform(TransformState(18), math::Matrix{})},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(r.result, kInvalidCall) << r.name;
    // Three of the refused settings are read back to show that the refusal kept the default rather
    // than storing the bad value.
    EXPECT_EQ(state.GetRenderState(RenderState::SrcBlend), std::uint32_t(Blend::One));
    EXPECT_EQ(state.GetTextureStageState(0, TextureStageState::ColorOp), std::uint32_t(TextureOp::Modulate));
    EXPECT_EQ(state.GetSamplerState(0, SamplerState::AddressU), std::uint32_t(TextureAddress::Wrap));
}

// Reading light 2 fails until it is enabled; enabling it without any SetLight stores a default
// light.
TEST(DeviceStateTest, EnablingAnUnsetLightGivesTheDefaultLight)
{
    DeviceState state(true);
    Light light;
    EXPECT_EQ(state.GetLight(2, &light), kInvalidCall);
    ASSERT_EQ(state.LightEnable(2, true), kOk);
    ASSERT_EQ(state.GetLight(2, &light), kOk);
    // The default diffuse is white with zero alpha, and the direction points along positive z.
    EXPECT_EQ(light.diffuse, (ColorValue{1, 1, 1, 0}));
    EXPECT_EQ(light.direction.z, 1.0f);
}

// Each row gives an FVF code, the expected stride, whether vertices are pre-transformed, and the
// byte offsets of normal, diffuse and two texture coordinate sets, with -1 for an absent
// attribute.
TEST(VertexFormatTest, DecodesTheFormatsTheSceneDraws)
{
    struct Case {
        std::uint32_t fvf;
        std::uint32_t stride;
        bool preTransformed;
        std::int32_t normal, diffuse, tex0, tex1;
    };
    // Worked row: 0x152 has stride 36 with normal at 12, diffuse at 24 and tex0 at 28, so 12 bytes
    // precede the normal, the normal takes 12, diffuse 4 and one coordinate pair 8, giving 12 + 12
    // + 4 + 8 = 36. The pre-transformed rows (0x44, 0x144) put diffuse at 16, after 16 bytes of
    // position.
    const Case cases[] = {
        {0x42, 16, false, -1, 12, -1, -1},  {0x44, 20, true, -1, 16, -1, -1},   {0x102, 20, false, -1, -1, 12, -1},
        {0x142, 24, false, -1, 12, 16, -1}, {0x144, 28, true, -1, 16, 20, -1},  {0x112, 32, false, 12, -1, 24, -1},
        {0x202, 28, false, -1, -1, 12, 20}, {0x152, 36, false, 12, 24, 28, -1},
    };
    for (const Case& c : cases) {
        const std::optional<VertexLayout> layout = DecodeFvf(c.fvf);
        ASSERT_TRUE(layout) << c.fvf;
        EXPECT_EQ(layout->stride, c.stride) << c.fvf;
        EXPECT_EQ(layout->preTransformed, c.preTransformed) << c.fvf;
        EXPECT_EQ(layout->offset[std::uint32_t(VertexAttribute::Normal)], c.normal) << c.fvf;
        EXPECT_EQ(layout->offset[std::uint32_t(VertexAttribute::Diffuse)], c.diffuse) << c.fvf;
        EXPECT_EQ(layout->offset[std::uint32_t(VertexAttribute::TexCoord0)], c.tex0) << c.fvf;
        EXPECT_EQ(layout->offset[std::uint32_t(VertexAttribute::TexCoord1)], c.tex1) << c.fvf;
    }
    // DecodeFvf must return an empty optional for each of these codes.
    for (std::uint32_t refused : {0x0u, 0x6u, 0x102u | (1u << 16), 0x302u, 0x22u, 0x1042u})
        EXPECT_FALSE(DecodeFvf(refused)) << refused;
}

// One 4x4 block each, against values worked out by hand.
TEST(BlockCompressionTest, DecodesDxt1Dxt3AndDxt5)
{
    // Output for one 4x4 block at four bytes per pixel; every decode below overwrites it.
    std::uint8_t pixels[4 * 4 * 4];
    // Packs the four bytes of pixel (x, y) with the first byte lowest, so 0xFFFF0000 means bytes 2
    // and 3 are 0xFF: red sits in byte 2 and alpha in byte 3.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = pixels + (y * 4 + x) * 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    // Four-colour block: red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue;
    // row 0 indices 0, 1, 2, 3.
    const std::uint8_t opaque[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    ASSERT_TRUE(DecodeBlockCompressed(Format::DXT1, opaque, 4, 4, pixels));
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 0), 0xFF0000FFu);
    // Index 2 mixes two thirds of red with one third of blue: 2/3 x 255 = 170 = 0xAA red and 1/3 x
    // 255 = 85 = 0x55 blue; index 3 swaps the weights.
    EXPECT_EQ(pixel(2, 0), 0xFFAA0055u);
    EXPECT_EQ(pixel(3, 0), 0xFF5500AAu);
    // Only the first index byte is non-zero, so row 1 reads index 0 and shows colour 0, red.
    EXPECT_EQ(pixel(0, 1), 0xFFFF0000u);
    // Three colours and transparent black when colour 0 is not above colour 1.
    const std::uint8_t punchThrough[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    // The two colours of the opaque block are swapped here, blue first; with colour 0 not above
    // colour 1, index 2 is the halfway colour and index 3 is fully transparent.
    ASSERT_TRUE(DecodeBlockCompressed(Format::DXT1, punchThrough, 4, 4, pixels));
    // Half of 255 for red and for blue truncates to 127 = 0x7F, and alpha stays opaque.
    EXPECT_EQ(pixel(2, 0), 0xFF7F007Fu);
    EXPECT_EQ(pixel(3, 0), 0x00000000u);

    // DXT3 puts 8 bytes of explicit alpha before the 8-byte colour block, which is copied from the
    // opaque block.
    std::uint8_t dxt3[16] = {0x10, 0x32, 0, 0, 0, 0, 0, 0xF0};
    std::memcpy(dxt3 + 8, opaque, 8);
    ASSERT_TRUE(DecodeBlockCompressed(Format::DXT3, dxt3, 4, 4, pixels));
    // The expected alphas are the 4-bit values 0, 1, 2 and 15 widened by 17 to 0x00, 0x11, 0x22
    // and 0xFF; the last texel's value sits in the high half of the eighth byte.
    EXPECT_EQ(pixel(0, 0) >> 24, 0x00u);
    EXPECT_EQ(pixel(1, 0) >> 24, 0x11u);
    EXPECT_EQ(pixel(2, 0) >> 24, 0x22u);
    EXPECT_EQ(pixel(3, 3) >> 24, 0xFFu);

    // Alpha 255 and 0 with six steps between; texel 0 index 0, texel 1 index 2.
    std::uint8_t dxt5[16] = {255, 0, 0x10, 0, 0, 0, 0, 0};
    // DXT5 keeps two 8-bit alpha endpoints and 3-bit indices ahead of the same colour block.
    std::memcpy(dxt5 + 8, opaque, 8);
    ASSERT_TRUE(DecodeBlockCompressed(Format::DXT5, dxt5, 4, 4, pixels));
    EXPECT_EQ(pixel(0, 0) >> 24, 255u);
    EXPECT_EQ(pixel(1, 0) >> 24, 218u); // (6 x 255 + 1 x 0) / 7
    // A8R8G8B8 is not block-compressed, so the decoder reports failure.
    EXPECT_FALSE(DecodeBlockCompressed(Format::A8R8G8B8, opaque, 4, 4, pixels));
}

// Partial blocks at the right and bottom edges decode only their pixels.
TEST(BlockCompressionTest, LevelsSmallerThanABlock)
{
    // All index bytes are zero, so every texel takes colour 0, red.
    const std::uint8_t opaque[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // The buffer holds exactly 2 x 1 pixels, so a decoder that wrote the whole 4x4 block would run
    // past it.
    std::uint8_t pixels[2 * 1 * 4] = {};
    ASSERT_TRUE(DecodeBlockCompressed(Format::DXT1, opaque, 2, 1, pixels));
    // Bytes 2 and 6 are the red bytes of the two pixels, and both must be full.
    EXPECT_EQ(pixels[2], 0xFF);
    EXPECT_EQ(pixels[6], 0xFF);
}

// Builds a key from the default state and a pre-transformed layout, changes state that must not
// shape the generated program, and checks that key and hash are unchanged; it then changes state
// that must alter the key.
TEST(FixedFunctionKeyTest, IgnoresStateThatDoesNotShapeTheProgram)
{
    DeviceState state(true);
    // 0x144 is a pre-transformed layout in the FVF table, which is why the normalize-normals
    // change below must not matter.
    const VertexLayout layout = *DecodeFvf(0x144);
    const FixedFunctionKey base = MakeFixedFunctionKey(state, layout, 1);
    // Stage 1 is disabled: its settings do not matter. Lighting does not
    // apply to pre-transformed vertices.
    state.SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::Diffuse);
    state.SetRenderState(RenderState::NormalizeNormals, kTrue);
    // The blend factor must also leave the key unchanged.
    state.SetRenderState(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    EXPECT_EQ(MakeFixedFunctionKey(state, layout, 1), base);
    // Equal keys must hash equally for the key to work in a hashed container.
    EXPECT_EQ(FixedFunctionKeyHash{}(MakeFixedFunctionKey(state, layout, 1)), FixedFunctionKeyHash{}(base));
    // Whether stage 0 has a texture does matter.
    EXPECT_NE(MakeFixedFunctionKey(state, layout, 0), base);
    state.SetRenderState(RenderState::AlphaTestEnable, kTrue);
    state.SetRenderState(RenderState::AlphaFunc, std::uint32_t(Cmp::Less));
    // Enabling the alpha test with a non-default comparison must change the key.
    EXPECT_NE(MakeFixedFunctionKey(state, layout, 1), base);
}

} // namespace
} // namespace gfx
