// Custom programs in place of the generated ones (the hook effects use), and
// the cache of generated programs.

#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace gfx::test {
namespace {

class ShaderProgramTest : public DeviceTest {
protected:
    // Compile failure is reported without stopping the test, and the returned Ref is then empty,
    // so every caller asserts on it before use.
    Ref<ShaderProgram> Compile(std::string_view vertex, std::string_view fragment)
    {
        ShaderProgram* program = nullptr;
        std::string error;
        // The compiler's error text is streamed into the failure message only when the result is
        // not kOk.
        EXPECT_EQ(device->CreateShaderProgram(vertex, fragment, &program, &error), kOk) << error;
        return Ref<ShaderProgram>::Adopt(program);
    }
};

// Vertex stage used by several tests: it places the vertex through gfx_TransformVertex and hands
// texture coordinate set 0 to the fragment stage as uv.
constexpr std::string_view kTintVertex = R"(
out vec2 uv;
void main()
{
    gl_Position = gfx_TransformVertex();
    uv = gfx_TexCoord0;
}
)";

// Fragment stage: the texel sampled from picture at uv, multiplied per channel by the tint
// uniform.
constexpr std::string_view kTintFragment = R"(
uniform sampler2D picture;
uniform vec4 tint;
in vec2 uv;
void main()
{
    gfx_FragColor = texture(picture, uv) * tint;
}
)";

TEST_F(ShaderProgramTest, ReplacesTheFixedFunctionProgramUntilCleared)
{
    Ref<ShaderProgram> program = Compile(kTintVertex, kTintFragment);
    ASSERT_TRUE(program);
    // Times a white texel this gives (1, 0.5, 0, 1), read back as 0xFFFF8000; 0.5 lands on 127 or
    // 128, hence the tolerance of 1.
    const float tint[4] = {1, 0.5f, 0, 1};
    EXPECT_TRUE(program->SetFloats("tint", tint, 4));
    EXPECT_TRUE(program->SetSampler("picture", 3));
    // Each setter returns false rather than failing silently: for a name the program lacks, for a
    // type that does not match the uniform, and for more values than it holds.
    EXPECT_FALSE(program->SetFloat("missing", 1)) << "unknown names are reported";
    EXPECT_FALSE(program->SetInt("tint", 1)) << "wrong type";
    EXPECT_FALSE(program->SetFloats("tint", tint, 5)) << "more values than the uniform holds";

    Ref<Texture> white = MakeTexture(*device, 1, 1, {0xFFFFFFFF});
    Ref<Texture> gray = MakeTexture(*device, 1, 1, {0xFF808080});
    // Gray in slot 0 and white in slot 3 make the result show which slot was read: white times
    // tint means the program's sampler, gray means fixed-function stage 0.
    device->SetTexture(0, gray.Get());
    device->SetTexture(3, white.Get()); // the program samples slot 3
    ASSERT_EQ(device->SetShaderProgram(program.Get()), kOk);
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    // Index 8 * kWidth + 8 is the pixel at column 8, row 8.
    EXPECT_COLOR_NEAR(ReadTarget(*device)[8 * kWidth + 8], 0xFFFF8000u, 1);

    // Binding nullptr brings back the fixed-function path for later draws.
    ASSERT_EQ(device->SetShaderProgram(nullptr), kOk);
    ASSERT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
    EXPECT_EQ(ReadTarget(*device)[8 * kWidth + 8], 0xFF808080u) << "fixed function again, stage 0 samples slot 0";
}

// World, view and projection reach the program at every draw; clip planes
// clip its draws in world space as they do fixed-function ones.
TEST_F(ShaderProgramTest, ReceivesTransformsAndHonoursClipPlanes)
{
    // Minimal program: position through gfx_TransformVertex, every fragment white, so only
    // coverage is tested.
    Ref<ShaderProgram> program = Compile(R"(
void main()
{
    gl_Position = gfx_TransformVertex();
}
)",
                                         R"(
void main()
{
    gfx_FragColor = vec4(1.0);
}
)");
    ASSERT_TRUE(program);
    device->SetShaderProgram(program.Get());
    UseScreenProjection();
    // Unit square with diffuse 0; any white pixel must come from the program.
    const std::vector<XyzDiffuse> unit{{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
    math::Matrix world, view;
    // World scales the square to 4 x 16 and view moves it 6 right, so it covers x from 6 to 10:
    // columns 6 to 9 white, 5 and 10 black.
    math::MatrixScaling(&world, 4, 16, 1); // 4 x 16
    math::MatrixTranslation(&view, 6, 0, 0);
    device->SetTransform(TransformState::World, world);
    device->SetTransform(TransformState::View, view);
    ASSERT_EQ(Draw(*device, 0x42, unit), kOk);
    auto pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 5, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 6, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 9, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 10, 8), 0xFF000000u);

    // A plane in world space (x <= 2 before the view moves it to 8).
    device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    // Plane (-1, 0, 0, 2) keeps points with -x + 2 >= 0, that is world x <= 2; of the quad's world
    // span 0 to 4 the half 0 to 2 stays, shifted by the view to 6 to 8, so column 7 is white and 8
    // black.
    const float plane[4] = {-1, 0, 0, 2};
    device->SetClipPlane(0, plane);
    device->SetRenderState(RenderState::ClipPlaneEnable, 1);
    ASSERT_EQ(Draw(*device, 0x42, unit), kOk);
    pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 7, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFF000000u);

    // Pre-transformed vertices: the program learns it and takes pixels.
    device->SetRenderState(RenderState::ClipPlaneEnable, 0);
    device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    // The quad's vertex colour is 0, yet column 12 turns white: the program draws it at its pixel
    // positions, 12 to 16.
    ASSERT_EQ(Draw(*device, 0x44, ScreenColorRect(12, 0, 16, 16, 0)), kOk);
    pixels = ReadTarget(*device);
    EXPECT_EQ(Pixel(pixels, 11, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 12, 8), 0xFFFFFFFFu);
}

TEST_F(ShaderProgramTest, CompileErrorsAreReported)
{
    ShaderProgram* program = nullptr;
    std::string error;
    // An undefined name in the vertex source must fail with kInvalidCall, leave the out pointer
    // null and name the failing stage in the error.
    EXPECT_EQ(device->CreateShaderProgram("void main() { gl_Position = undefined_name; }", "void main() {}", &program,
                                          &error),
              kInvalidCall);
    EXPECT_EQ(program, nullptr);
    EXPECT_NE(error.find("vertex"), std::string::npos) << error;

    // A program that sets gl_Position itself would skip the clip planes and
    // the target's conventions.
    EXPECT_EQ(device->CreateShaderProgram("void main() { gl_Position = gfx_Position; }",
                                          "void main() { gfx_FragColor = vec4(1.0); }", &program, &error),
              kInvalidCall);
    // The error names the function that programs are required to call.
    EXPECT_NE(error.find("gfx_TransformVertex"), std::string::npos) << error;
}

// One program per combination of the states that shape it: matrices and
// colours do not build new ones, a different operation does, and going back
// reuses the first.
// Programs of the same code share one compiled program while any of them is
// held, yet each draws with its own values, also when they take turns, and a
// value one of them set never shows through another that left it unset.
TEST_F(ShaderProgramTest, ProgramsOfTheSameCodeShareOneCompiledProgram)
{
    // Counted relative to the current value, so programs created before the test do not affect it.
    const std::size_t before = device->CustomProgramCount();
    Ref<ShaderProgram> red = Compile(kTintVertex, kTintFragment);
    Ref<ShaderProgram> green = Compile(kTintVertex, kTintFragment);
    Ref<ShaderProgram> unset = Compile(kTintVertex, kTintFragment);
    ASSERT_TRUE(red && green && unset);
    // Three compiles of identical source add exactly one compiled program.
    EXPECT_EQ(device->CustomProgramCount(), before + 1);

    const float redTint[4] = {1, 0, 0, 1}, greenTint[4] = {0, 1, 0, 1};
    red->SetFloats("tint", redTint, 4);
    red->SetSampler("picture", 2);
    green->SetFloats("tint", greenTint, 4);
    green->SetSampler("picture", 2);
    // unset binds the sampler but never sets tint.
    unset->SetSampler("picture", 2);
    Ref<Texture> white = MakeTexture(*device, 1, 1, {0xFFFFFFFF});
    device->SetTexture(2, white.Get());
    // Binds the given program, draws the full target and returns its centre pixel.
    const auto drawWith = [&](ShaderProgram& program) {
        device->SetShaderProgram(&program);
        EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kWidth, kHeight)), kOk);
        return ReadTarget(*device)[8 * kWidth + 8];
    };
    // A second round checks that switching back restores each holder's own tint rather than the
    // last one set.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_COLOR_NEAR(drawWith(*red), 0xFFFF0000u, 1);
        EXPECT_COLOR_NEAR(drawWith(*green), 0xFF00FF00u, 1);
        EXPECT_COLOR_NEAR(drawWith(*unset), 0xFF000000u, 1) << "an unset tint is zero";
    }
    // Unbinds the program before the holders are released.
    device->SetShaderProgram(nullptr);

    red.Reset();
    green.Reset();
    unset.Reset();
    // Only after all three holders are reset does the count drop back.
    EXPECT_EQ(device->CustomProgramCount(), before) << "the compiled program goes with its last holder";
}

TEST_F(ShaderProgramTest, GeneratedProgramsAreCachedByTheirState)
{
    UseDiffuseOnly(*device);
    const auto quad = ScreenColorRect(0, 0, 4, 4, 0xFFFFFFFF);
    ASSERT_EQ(Draw(*device, 0x44, quad), kOk);
    // Baseline taken after the first draw has built the program for this state.
    const std::size_t first = device->FixedFunctionProgramCount();
    math::Matrix world;
    math::MatrixTranslation(&world, 1, 2, 3);
    // World matrix, texture factor, blending and an argument that SelectArg1 ignores do not shape
    // the program, so the count stays.
    device->SetTransform(TransformState::World, world);
    device->SetRenderState(RenderState::TextureFactor, 0x12345678);
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Texture); // unused by SelectArg1
    ASSERT_EQ(Draw(*device, 0x44, quad), kOk);
    EXPECT_EQ(device->FixedFunctionProgramCount(), first);
    // A different colour operation needs a new program.
    device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::Modulate));
    ASSERT_EQ(Draw(*device, 0x44, quad), kOk);
    EXPECT_EQ(device->FixedFunctionProgramCount(), first + 1);
    // Returning to SelectArg1 finds the first program again instead of building a third.
    device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
    ASSERT_EQ(Draw(*device, 0x44, quad), kOk);
    EXPECT_EQ(device->FixedFunctionProgramCount(), first + 1);
}

// Every fixed-function combination the scene code sets up compiles.
TEST_F(ShaderProgramTest, EveryVertexFormatAndStageSetUpCompiles)
{
    Ref<Texture> texture = MakeTexture(*device, 1, 1, {0xFFFFFFFF});
    device->SetTexture(0, texture.Get());
    device->SetTexture(1, texture.Get());
    // Each format is drawn once unlit and once lit.
    const std::uint32_t formats[] = {0x42, 0x44, 0x102, 0x142, 0x144, 0x112, 0x202, 0x152};
    const std::uint32_t sources[] = {TexCoordIndex::PassThru, TexCoordIndex::CameraSpaceNormal,
                                     TexCoordIndex::CameraSpacePosition, TexCoordIndex::CameraSpaceReflectionVector};
    std::uint32_t round = 0;
    for (std::uint32_t fvf : formats) {
        for (bool lit : {false, true}) {
            // Cycles the four coordinate generation modes, so each is paired with four of the
            // sixteen format and lighting combinations.
            const std::uint32_t gen = sources[round++ % 4];
            SCOPED_TRACE(Hex(fvf) + (lit ? " lit" : "") + " gen " + Hex(gen));
            device->SetRenderState(RenderState::Lighting, lit);
            device->SetRenderState(RenderState::SpecularEnable, lit);
            device->LightEnable(0, lit);
            device->SetTextureStageState(1, TextureStageState::ColorOp, std::uint32_t(TextureOp::Modulate));
            // Stage 0 bump-maps into stage 1, which modulates and uses generated, projected
            // three-component coordinates.
            device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::BumpEnvMap));
            device->SetTextureStageState(1, TextureStageState::TexCoordIndex, gen | 1);
            device->SetTextureStageState(1, TextureStageState::TextureTransformFlags,
                                         TextureTransform::Count3 | TextureTransform::Projected);
            device->SetRenderState(RenderState::AlphaTestEnable, kTrue);
            device->SetRenderState(RenderState::AlphaFunc, std::uint32_t(Cmp::Greater));
            ASSERT_EQ(device->SetFVF(fvf), kOk);
            const std::optional<VertexLayout> layout = DecodeFvf(fvf);
            ASSERT_TRUE(layout);
            // Zeroed bytes for three vertices, stride taken from the decoded layout; only whether
            // the draw compiles and succeeds matters.
            Ref<VertexBuffer> vb = MakeVertexBuffer(*device, std::vector<std::uint8_t>(layout->stride * 3), fvf);
            device->SetStreamSource(0, vb.Get(), 0, layout->stride);
            EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kOk);
        }
    }
}

} // namespace
} // namespace gfx::test
