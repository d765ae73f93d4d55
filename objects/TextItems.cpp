/*
 * Implements loading, saving and drawing for three items that show a prepared text picture on one
 * quad. DS_StaticText draws an optional backing picture, then the text through DrawText, which
 * adds a shadow pass when shadowOn is non-zero. DS_ScrollingTex reuses DrawText with a moving
 * shift kept in offset: Update advances it from the timeline length and Restart resets it, both
 * reading wrapLength, which only BuildQuad sets. DS_TextLink adds hit testing against the quad's
 * corners. Each Save writes its class name, version and fields, then the base's section, and each
 * ReadBody reads the same fields in that order.
 */
#include "objects/TextItems.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "platform/math/MathFunctions.h"
#include "platform/win/Cursor.h"
#include "render/view/RenderContext.h"
#include "render/resources/SharedResource.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

namespace {

// A colour with its opacity percentage: the colour stored directly, the
// opacity announced when it differs.
void ReadColourAndOpacity(ArchiveReader ar, ColorAndOpacity& pair)
{
    // The long is cast to a COLORREF, so its bits pass into the colour unchanged.
    pair.colour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    pair.opacity.SetChangedValue(ar.ReadDword(), nullptr);
}

// The same pair with both values stored directly.
void StoreColourAndOpacity(ArchiveReader ar, ColorAndOpacity& pair)
{
    pair.colour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    pair.opacity.StoreValue(ar.ReadDword());
    // Brings the scaled opacity in line with the value just stored; ReadColourAndOpacity makes no
    // such call.
    pair.opacity.UpdateScaled();
}

// Writes colour as a signed 32-bit long, then opacity as a dword, the order both readers expect.
void WriteColourAndOpacity(ArchiveWriter ar, const ColorAndOpacity& pair)
{
    ar->WriteLong(static_cast<std::int32_t>(pair.colour.value));
    ar->WriteDword(pair.opacity.value);
}

float Distance(const math::Vec3& a, const math::Vec3& b)
{
    // Euclidean length between two points; for example (0,0,0) to (3,4,0) gives 5.
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

} // namespace

// ---- TextItemProperties ----------------------------------------------------------------

TextItemProperties::TextItemProperties()
{
    // Both group colours start at 0 until Read replaces them.
    group1Colour.colour.StoreValue(0);
    group2Colour.colour.StoreValue(0);
}

// Field order must match Write exactly. The font colour is read as a raw long rather than through
// ReadParamValue, and both colour groups use the direct-store reader, so their opacity is not
// announced.
void TextItemProperties::Read(ArchiveReader ar)
{
    ReadParamValue(ar, text);
    ReadParamValue(ar, face);
    ReadParamValue(ar, size);
    ReadParamValue(ar, fontValue1);
    ReadParamValue(ar, fontValue2);
    fontColour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    ReadParamValue(ar, value1);
    ReadParamValue(ar, value2);
    ReadParamValue(ar, group1Value);
    StoreColourAndOpacity(ar, group1Colour);
    ReadParamValue(ar, value3);
    ReadParamValue(ar, group2Value);
    StoreColourAndOpacity(ar, group2Colour);
}

void TextItemProperties::Write(ArchiveWriter ar) const
{
    // Mirror of Read field for field; changing either side alone shifts every later field of the
    // section.
    WriteParamValue(ar, text);
    WriteParamValue(ar, face);
    WriteParamValue(ar, size);
    WriteParamValue(ar, fontValue1);
    WriteParamValue(ar, fontValue2);
    ar->WriteLong(static_cast<std::int32_t>(fontColour.value));
    WriteParamValue(ar, value1);
    WriteParamValue(ar, value2);
    WriteParamValue(ar, group1Value);
    WriteColourAndOpacity(ar, group1Colour);
    WriteParamValue(ar, value3);
    WriteParamValue(ar, group2Value);
    WriteColourAndOpacity(ar, group2Colour);
}

// ---- DS_StaticText ---------------------------------------------------------------------

DS_StaticText::DS_StaticText() = default;

DS_StaticText::DS_StaticText(const DS_StaticText& other) = default;

DS_StaticText::~DS_StaticText() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> DS_StaticText::Clone() const
{
    // Polymorphic copy through the defaulted copy constructor, so every member, properties
    // included, is copied member-wise.
    return std::make_unique<DS_StaticText>(*this);
}

void DS_StaticText::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    // The effect link is set to the shared text effect before the base attaches the quad, so the
    // attachment runs with this effect already in place.
    params.effectLink.StorePathAndId(kCommonResModule, kCommonResTextItemEffect);
    KXI_SingleParticle::AttachRenderObject(mech);
}

int DS_StaticText::CountScreenPasses() const
{
    // Zero because these items draw no screen pass of their own.
    return 0;
}

void DS_StaticText::ReloadTextures()
{
    params.LoadTextures();
}

const SpriteFrameInfo* DS_StaticText::TextPicture() const
{
    // A block with no text set gives null, as does a text set with no current texture or with zero
    // width or height.
    if (params.textures.size() <= static_cast<std::size_t>(kTextSet))
        return nullptr;
    const SpriteFrameInfo& text = params.textures[kTextSet];
    if (!text.CurrentTexture() || text.textureWidth == 0 || text.textureHeight == 0)
        return nullptr;
    return &text;
}

std::array<float, 2> DS_StaticText::ShadowShift(std::array<float, 2> shift) const
{
    const SpriteFrameInfo* text = TextPicture();
    if (!text)
        return shift;
    // The distance is in text-picture pixels; dividing by the texture size turns it into texture
    // units. Example: direction (1, 0.5), distance 4, texture 200x100 gives shift plus (0.02,
    // -0.02). The y term is subtracted, flipping the direction's y for texture space.
    const math::Vec4& direction = shadowDirection.Direction();
    const auto distance = static_cast<float>(shadowDistance.value);
    return {shift[0] + direction.x * distance / static_cast<float>(text->textureWidth),
            shift[1] - direction.y * distance / static_cast<float>(text->textureHeight)};
}

void DS_StaticText::DrawText(DS_ABRender& renderer, std::array<float, 2> shift)
{
    KXI_ParticleSystemMech* mech = RenderObject();
    gfx::Effect* effect = params.effect.Get();
    const SpriteFrameInfo* text = TextPicture();
    if (!mech || !effect || !text)
        return;
    // The texture is set once and serves both the shadow and the main pass.
    effect->SetTexture("Texture", text->CurrentTexture());
    if (shadowOn.value != 0) {
        const COLORREF c = shadowColour.colour.value;
        // COLORREF keeps red in the low byte, then green, then blue; each byte is scaled to 0..1,
        // so 0x0000FF gives red 1, green 0, blue 0. Alpha is the scaled opacity over 255.
        const std::array<float, 4> colour{static_cast<float>(c & 0xFFu) / 255.0f,
                                          static_cast<float>((c >> 8) & 0xFFu) / 255.0f,
                                          static_cast<float>((c >> 16) & 0xFFu) / 255.0f,
                                          static_cast<float>(shadowColour.opacity.Scaled()) / 255.0f};
        effect->SetFloatArray("Color", colour.data(), 4);
        const std::array<float, 2> shadow = ShadowShift(shift);
        effect->SetFloatArray("Shift", shadow.data(), 2);
        // The shadow batch is drawn before the main one so the text lands on top of it.
        mech->DrawBatch(renderer, effect, "Shadow", 0);
    }
    // Shift is set again because the shadow pass overwrote it; Color is not reset for the main
    // pass.
    effect->SetFloatArray("Shift", shift.data(), 2);
    mech->DrawBatch(renderer, effect, "Main", 0);
}

void DS_StaticText::Render(DS_ABRender& renderer, int&)
{
    KXI_ParticleSystemMech* mech = RenderObject();
    gfx::Effect* effect = params.effect.Get();
    // The text picture is required even for the backing pass: without it nothing at all is drawn.
    if (!mech || !effect || !TextPicture())
        return;
    // The backing picture, when the block holds one.
    if (params.textures.size() > static_cast<std::size_t>(kBackingSet)) {
        // A missing backing texture skips only that pass.
        if (gfx::Texture* backing = params.textures[kBackingSet].CurrentTexture()) {
            const std::array<float, 2> none{0.0f, 0.0f};
            effect->SetTexture("Texture", backing);
            // The backing never moves, so its shift is zero.
            effect->SetFloatArray("Shift", none.data(), 2);
            mech->DrawBatch(renderer, effect, "Main", 0);
        }
    }
    DrawText(renderer, {0.0f, 0.0f});
}

// The version argument is ignored. The shadow colour and colours 2 and 3 go through
// ReadColourAndOpacity, so their opacity changes are announced.
void DS_StaticText::ReadBody(ArchiveReader ar, std::int32_t)
{
    properties.Read(ar);
    ReadParamValue(ar, shadowOn);
    ReadColourAndOpacity(ar, shadowColour);
    ReadParamValue(ar, shadowDistance);
    shadowDirection.StoreValue(ar.ReadDword());
    // Only the angle is stored; UpdateVectors rebuilds the direction that ShadowShift reads.
    shadowDirection.UpdateVectors();
    ReadColourAndOpacity(ar, colour2);
    ReadColourAndOpacity(ar, colour3);
    ReadParamValue(ar, valueD);
    ReadParamValue(ar, valueE);
    LoadStaticObjectSection(ar);
}

void DS_StaticText::LoadStaticTextSection(ArchiveReader ar)
{
    // The header is read first and only its version is passed on to ReadBody.
    const SectionHeader header = ar.ReadSectionHeader();
    ReadBody(ar, header.version);
}

void DS_StaticText::Save(ArchiveWriter ar) const
{
    // Class name and version head the section, then the fields, then the static-object section;
    // ReadBody relies on this order.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    properties.Write(ar);
    WriteParamValue(ar, shadowOn);
    WriteColourAndOpacity(ar, shadowColour);
    WriteParamValue(ar, shadowDistance);
    ar->WriteDword(shadowDirection.value);
    WriteColourAndOpacity(ar, colour2);
    WriteColourAndOpacity(ar, colour3);
    WriteParamValue(ar, valueD);
    WriteParamValue(ar, valueE);
    KXI_StaticObject::Save(ar);
}

// ---- DS_ScrollingTex -------------------------------------------------------------------

std::unique_ptr<KXI_ParticleSystemCtrl> DS_ScrollingTex::Clone() const
{
    return std::make_unique<DS_ScrollingTex>(*this);
}

bool DS_ScrollingTex::Horizontal() const
{
    // Modes 2 and 3 are horizontal; every other value, unknown ones included, scrolls vertically.
    return scrollMode.value == 2 || scrollMode.value == 3;
}

float DS_ScrollingTex::Extent() const
{
    const SpriteFrameInfo* text = TextPicture();
    if (!text)
        return 0.0f;
    // Zero without a text picture, which makes Restart start modes 1 and 3 at offset 0.
    return Horizontal() ? text->uScale : text->vScale;
}

float DS_ScrollingTex::SpeedFor(float length) const
{
    // Total travel is the picture's extent plus the window length, covered once per timeline
    // length. Example: extent 1, wrapLength 0.5, length 3 gives 0.5 per time unit; modes 1 and 3
    // move positive, the rest negative. Update calls this only with length above zero.
    const float crossing = (Extent() + wrapLength) / length;
    const bool odd = scrollMode.value == 1 || scrollMode.value == 3;
    return odd ? crossing : -crossing;
}

void DS_ScrollingTex::Restart()
{
    DS_StaticText::Restart();
    // Modes 1 and 3 start one extent below zero and move up to wrapLength; the others start at
    // wrapLength and move down by the same total, so each direction enters from its own edge.
    switch (scrollMode.value) {
    case 1:
    case 3:
        offset = -Extent();
        break;
    default:
        offset = wrapLength;
        break;
    }
}

void DS_ScrollingTex::BuildQuad()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    const SpriteFrameInfo* text = TextPicture();
    if (!mech)
        return;
    // Without a lock or a usable text picture the quad count is cleared, so no quad is drawn.
    const QuadBatchBuffer::QuadLock lock = LockSingleQuad(mech);
    if (!lock || !text || text->sourceWidth == 0 || text->sourceHeight == 0) {
        mech->SetQuadCount(0, 0);
        return;
    }
    QuadBatchVertex* vertices = lock.Get();
    WriteCorners(vertices);
    float u = text->uScale;
    float v = text->vScale;
    // Corners 0 and 1 are the left edge, 0 and 2 the top edge.
    if (Horizontal()) {
        // Scales the texture repeat so one picture pixel spans one unit of edge length. Example:
        // uScale 1, top edge 400 units, source width 200 gives u = 2; wrapLength becomes that
        // window size in texture units.
        u *= Distance(quad.corners[0].value, quad.corners[2].value) / static_cast<float>(text->sourceWidth);
        wrapLength = u;
    } else {
        v *= Distance(quad.corners[0].value, quad.corners[1].value) / static_cast<float>(text->sourceHeight);
        wrapLength = v;
    }
    const std::array<std::array<float, 2>, 4> corners{{{0.0f, v}, {0.0f, 0.0f}, {u, v}, {u, 0.0f}}};
    // Vertex k takes corners[k]: the top edge (corners 0 to 2) spans u, the left edge (1 to 0)
    // spans v.
    for (std::size_t k = 0; k < corners.size(); ++k) {
        vertices[k].u = corners[k][0];
        vertices[k].v = corners[k][1];
    }
    mech->SetQuadCount(0, 1);
}

void DS_ScrollingTex::Update(double localTime)
{
    // The clock and params advance every frame, even while the timeline is off.
    speed.Advance(localTime);
    params.AdvanceTime(localTime);
    {
        // The lock lives only in this block, so it is released before the timeline checks and
        // Restart.
        const QuadBatchBuffer::QuadLock lock = LockSingleQuad(RenderObject());
        if (lock)
            RenderObject()->SetQuadColour(lock.Get(), TimelineLevel());
    }
    const KXI_Timing* timeline = timing.CurrentTimeline();
    const float length = timeline ? timeline->GetLength() : 0.0f;
    // The offset moves only while a timeline exists, has positive length and is not off; otherwise
    // Restart puts it back at its start every frame.
    if (timeline && length > 0.0f && timeline->GetState() != kTimingOff) {
        scrollSpeed = SpeedFor(length);
        // The offset is never wrapped here; it keeps moving past the far edge until a restart.
        offset += speed.Step() * scrollSpeed;
        return;
    }
    Restart();
}

void DS_ScrollingTex::Render(DS_ABRender& renderer, int&)
{
    // The offset applies along the scroll axis only and no backing pass is drawn.
    if (Horizontal())
        DrawText(renderer, {offset, 0.0f});
    else
        DrawText(renderer, {0.0f, offset});
}

void DS_ScrollingTex::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Scroll mode precedes the static-text section, matching Save.
    ReadParamValue(ar, scrollMode);
    LoadStaticTextSection(ar);
}

void DS_ScrollingTex::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, scrollMode);
    DS_StaticText::Save(ar);
}

// ---- DS_TextLink -----------------------------------------------------------------------

std::unique_ptr<KXI_ParticleSystemCtrl> DS_TextLink::Clone() const
{
    return std::make_unique<DS_TextLink>(*this);
}

bool DS_TextLink::TimelineOff() const
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    // False when there is no current timeline, so a link without one stays active.
    return timeline && timeline->GetState() == kTimingOff;
}

bool DS_TextLink::HitTest(int x, int y) const
{
    math::Vec3 point{static_cast<float>(x), static_cast<float>(y), 0.0f};
    // With a render context on this thread the point goes through the inverse view, then the
    // inverse scene matrix; without one the window pixels are compared as they are.
    if (const RenderContext* context = g_RenderContextTls) {
        math::Vec3 fitted{};
        math::Vec3TransformCoord(&fitted, point, context->inverseView);
        math::Vec3TransformCoord(&point, fitted, context->inverseScene);
    }
    // The bounding box of all corners is tested, so a rotated quad hits within its axis-aligned
    // bounds; edges count.
    float left = quad.corners[0].value.x;
    float right = left;
    float top = quad.corners[0].value.y;
    float bottom = top;
    for (const auto& corner : quad.corners) {
        left = std::min(left, corner.value.x);
        right = std::max(right, corner.value.x);
        top = std::min(top, corner.value.y);
        bottom = std::max(bottom, corner.value.y);
    }
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

int DS_TextLink::OnMouseMove(int x, int y)
{
    // Off or missed gives 0 and leaves the cursor as it is.
    if (TimelineOff() || !HitTest(x, y))
        return 0;
    win::SetSystemCursor(win::kIdcHand);
    return 1;
}

int DS_TextLink::OnMouseClick(int x, int y)
{
    // While off every click returns 1, hit or not.
    if (TimelineOff())
        return 1;
    return HitTest(x, y) ? 1 : 0;
}

void DS_TextLink::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Link number precedes the static-text section, as Save writes it.
    ReadParamValue(ar, linkNumber);
    LoadStaticTextSection(ar);
}

void DS_TextLink::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, linkNumber);
    DS_StaticText::Save(ar);
}
