// The effect object on a headless device, driven by the glow blur effect the
// way the glow surface drives it.

#include <gtest/gtest.h>

#include "platform/gfx/Effect.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "GfxTestSupport.h"

namespace gfx::test {
namespace {

// The line at x = 16 leaves room for the nine-tap spread on both sides of the 32-pixel row.
constexpr std::uint32_t kEffectW = 32, kEffectH = 8;
constexpr std::uint32_t kLineX = 16;

// Returns the whole file; a missing file yields an empty vector, which SetUp rejects.
std::vector<std::uint8_t> BlurEffectBytes() {
    // Tests run in their source folder.
    std::ifstream in(std::filesystem::path("../../../resources/effects/gaussian-blur.fx"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EffectTest : public ::testing::Test {
protected:
    // Builds the device, loads and creates the blur effect, uploads a source texture holding one
    // white column, and binds a target of the same size. It also sets the texture size and source
    // parameters that every test relies on.
    void SetUp() override {
        std::string error;
        device = MakeDevice(kEffectW, kEffectH, &error);
        ASSERT_NE(device, nullptr) << "no headless GL device: " << error;
        device->SetRenderState(RenderState::Lighting, kFalse);
        device->SetRenderState(RenderState::ZEnable, kFalse);
        const auto bytes = BlurEffectBytes();
        ASSERT_FALSE(bytes.empty());
        Effect* created = nullptr;
        ASSERT_EQ(Effect::Create(*device, bytes, &created, &error), kOk) << error;
        effect = Ref<Effect>::Adopt(created);
        // A white vertical line one pixel wide on transparent black.
        std::vector<std::uint32_t> pixels(kEffectW * kEffectH, 0);
        for (std::uint32_t y = 0; y < kEffectH; ++y) pixels[y * kEffectW + kLineX] = 0xFFFFFFFFu;
        source = MakeTexture(*device, kEffectW, kEffectH, pixels);
        target = MakeRenderTarget(*device, kEffectW, kEffectH);
        ASSERT_EQ(device->SetRenderTarget(0, target->SurfaceLevel(0).Get()), kOk);
        // ChangesInsideAPassArriveAtCommit later halves TexW to widen the spacing of the taps.
        effect->SetFloat("TexW", float(kEffectW));
        effect->SetFloat("TexH", float(kEffectH));
        effect->SetTexture("Texture", source.Get());
    }

    // Runs every pass of the current technique over the whole target; the
    // row in the middle of the result, one byte (red) per pixel.
    std::vector<int> BlurredRow(const std::function<void()>& insidePass = {}) {
        // Clears to transparent black, so pixels the blur does not reach read 0.
        device->Clear(0, nullptr, ClearFlags::Target, 0, 1.0f, 0);
        std::uint32_t passes = 0;
        EXPECT_EQ(effect->Begin(&passes, 0), kOk);
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            EXPECT_EQ(effect->BeginPass(pass), kOk);
            // The callback runs after BeginPass and before the draw, the window in which a change
            // needs CommitChanges.
            if (insidePass) insidePass();
            EXPECT_EQ(Draw(*device, 0x144, ScreenRect(0, 0, kEffectW, kEffectH)), kOk);
            EXPECT_EQ(effect->EndPass(), kOk);
        }
        EXPECT_EQ(effect->End(), kOk);
        const auto pixels = ReadTarget(*device);
        std::vector<int> row;
        // Reads row y = 4; shifting by 16 and masking keeps the red byte of each packed pixel.
        for (std::uint32_t x = 0; x < kEffectW; ++x) row.push_back(int((pixels[(kEffectH / 2) * kEffectW + x] >> 16) & 0xFF));
        return row;
    }

    std::unique_ptr<Device> device;
    Ref<Effect> effect;
    Ref<Texture> source, target;
};

// 255 x the nine weights, centre first.
constexpr int kSpread[5] = {58, 50, 31, 14, 4};

// Checks the weights against the line: 58 + 2 x (50 + 31 + 14 + 4) = 256, one above 255 from
// rounding.
TEST_F(EffectTest, HorizontalBlurSpreadsALineIntoTheGaussian) {
    ASSERT_EQ(effect->SetTechnique("GaussianBlurH"), kOk);
    const auto row = BlurredRow();
    for (int d = -6; d <= 6; ++d) {
        // Offsets up to 4 take the spread value and offsets 5 and 6 expect 0, each within 2 of the
        // measured value.
        const int expected = std::abs(d) < 5 ? kSpread[std::abs(d)] : 0;
        EXPECT_NEAR(row[kLineX + d], expected, 2) << "offset " << d;
    }
}

TEST_F(EffectTest, SwitchingTechniqueChangesTheDirection) {
    // Both vertical techniques must become current and leave the column unspread.
    for (const char* vertical : {"GaussianBlurV", "GaussianBlurVFirst"}) {
        ASSERT_EQ(effect->SetTechnique(vertical), kOk);
        EXPECT_EQ(effect->CurrentTechnique(), vertical);
        // A vertical blur of a full-height vertical line leaves it as it was.
        const auto row = BlurredRow();
        // Every row of the source is the same, so averaging along a column gives the column back:
        // 255 on the line and 0 beside it.
        EXPECT_NEAR(row[kLineX], 255, 2) << vertical;
        EXPECT_EQ(row[kLineX - 1], 0) << vertical;
        EXPECT_EQ(row[kLineX + 1], 0) << vertical;
    }
    // Switching back to the horizontal technique spreads the line again, showing that the vertical
    // choice did not stick.
    ASSERT_EQ(effect->SetTechnique("GaussianBlurH"), kOk);
    EXPECT_NEAR(BlurredRow()[kLineX + 1], kSpread[1], 2);
}

// Invalid names and a texture set on a float parameter must be refused without changing anything,
// so the second blurred row equals the first.
TEST_F(EffectTest, UnknownNamesAreIgnored) {
    ASSERT_EQ(effect->SetTechnique("GaussianBlurH"), kOk);
    const auto before = BlurredRow();
    EXPECT_EQ(effect->SetTechnique("NoSuchTechnique"), kInvalidCall);
    EXPECT_EQ(effect->CurrentTechnique(), "GaussianBlurH");
    EXPECT_EQ(effect->SetFloat("NoSuchParameter", 3.0f), kInvalidCall);
    EXPECT_EQ(effect->SetTexture("TexW", source.Get()), kInvalidCall);  // not a texture
    EXPECT_EQ(BlurredRow(), before);
}

TEST_F(EffectTest, ChangesInsideAPassArriveAtCommit) {
    ASSERT_EQ(effect->SetTechnique("GaussianBlurH"), kOk);
    // Half the width: taps two pixels apart, so odd offsets stay dark.
    const auto row = BlurredRow([&] {
        // Inside the pass TexW becomes 16, and the change is committed before the draw.
        effect->SetFloat("TexW", float(kEffectW / 2));
        EXPECT_EQ(effect->CommitChanges(), kOk);
    });
    // Taps now land two pixels apart, so offset 2 receives the first side weight and offset 1 gets
    // none.
    EXPECT_NEAR(row[kLineX + 2], kSpread[1], 2);
    EXPECT_EQ(row[kLineX + 1], 0);
}

TEST_F(EffectTest, EndRestoresTheStatesThePassesChanged) {
    // Set before Begin so the test can tell the pass's value from the restored one.
    ASSERT_EQ(device->SetRenderState(RenderState::AlphaBlendEnable, kTrue), kOk);
    std::uint32_t passes = 0, value = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), kOk);
    ASSERT_EQ(effect->BeginPass(0), kOk);
    device->GetRenderState(RenderState::AlphaBlendEnable, &value);
    // Pass 0 of the blur effect turns alpha blending off while it runs.
    EXPECT_EQ(value, kFalse);
    EXPECT_EQ(effect->BeginPass(1), kInvalidCall);  // a pass is already running
    ASSERT_EQ(effect->EndPass(), kOk);
    ASSERT_EQ(effect->End(), kOk);
    device->GetRenderState(RenderState::AlphaBlendEnable, &value);
    // End brings back the value from before Begin.
    EXPECT_EQ(value, kTrue);
    Texture* bound = nullptr;
    device->GetTexture(0, &bound);
    // Texture slot 0 is empty again after End.
    EXPECT_EQ(bound, nullptr);  // the slot the effect used is given back
    // A second End without a Begin is refused.
    EXPECT_EQ(effect->End(), kInvalidCall);
}

// Three inputs that must not produce an effect: HLSL text, an effect whose vertex program should
// not compile, and no bytes at all.
TEST_F(EffectTest, BytesOfAnotherFormatMakeNoEffect) {
    const std::string hlsl = "float4 main(float2 uv : TEXCOORD0) : COLOR { return 0; }";
    const std::string brokenGlsl = std::string("orvanta-effect 1\nvertex V\nvoid main() { nonsense }\nend\n"
                                               "fragment F\nvoid main() { gfx_FragColor = vec4(1); }\nend\n"
                                               "technique T\npass\nvertex V\nfragment F\nend\n");
    for (const std::string& text : {hlsl, brokenGlsl, std::string()}) {
        // Starting from a non-null pointer shows that Create writes nullptr on failure rather than
        // leaving the output alone.
        Effect* created = reinterpret_cast<Effect*>(1);
        std::string error;
        EXPECT_EQ(Effect::Create(*device, std::vector<std::uint8_t>(text.begin(), text.end()), &created, &error), kInvalidCall);
        EXPECT_EQ(created, nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(EffectTest, ReferenceCountingKeepsTheEffectAlive) {
    Effect* raw = effect.Get();
    // The fixture's Ref holds one reference, so AddRef returns 2.
    EXPECT_EQ(raw->AddRef(), 2u);
    // Dropping the Ref leaves only the raw reference; the effect must still answer every call
    // until the final Release returns 0.
    effect.Reset();
    EXPECT_EQ(raw->OnLostDevice(), kOk);
    EXPECT_EQ(raw->OnResetDevice(), kOk);
    EXPECT_EQ(raw->SetTechnique("GaussianBlurV"), kOk);
    EXPECT_EQ(raw->Release(), 0u);
}

}  // namespace
}  // namespace gfx::test
