/*
 * Controllers for placed sprites: a static sprite set on a stored rectangle and angle, a swaying
 * flower built on it, and a discharge that picks frames at random. The static controller centres
 * itself on the picture the first time its render object is made, places its sprite at the stored
 * centre turned by the stored angle, and writes the turned sprite's box back into the stored
 * rectangle, which the view quad and the hit test then read. The flower and the discharge save
 * their own section before the static one, and read their own values before the static section
 * with its header.
 */
#include "objects/PlacedSpriteConstructors.h"

#include <cmath>

#include "objectmodel/Geometry.h"
#include "objectmodel/ParamRecords.h"
#include "objectmodel/StoredParams.h"
#include "objects/SectionHeaderWriter.h"
#include "objects/SpriteAxes.h"
#include "objects/SpriteSway.h"
#include "particles/systems/SpriteArrayObj.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "render/quads/PictureFit.h"
#include "render/timing/TimingSmart.h"
#include "render/objects/ViewObjCtrl.h"

namespace {

constexpr std::int32_t kFlowerTimingFlag = 1;
constexpr std::int32_t kFlowerCategory = 6;
constexpr int kFlowerClockMode = 2;

} // namespace

// ---- DS_StatObjConstructor -------------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_StatObjConstructor::Clone() const
{
    return std::make_unique<DS_StatObjConstructor>(*this);
}

std::unique_ptr<KXI_RenderObj> DS_StatObjConstructor::CreateRenderObject()
{
    // A keepId of 0 marks an unplaced object: the first call centres it on the current picture (a
    // 639 x 480 picture gives 319, 240, by integer halving) and sets keepId, so later calls keep
    // the stored centre.
    if (keepId == 0) {
        bounds.centreX.StoreValue(static_cast<std::int32_t>(CurrentPictureWidth()) / 2);
        bounds.centreY.StoreValue(static_cast<std::int32_t>(CurrentPictureHeight()) / 2);
        keepId = 1;
    }
    return DS_ParticleSystemCtrl::CreateRenderObject();
}

void DS_StatObjConstructor::GetViewQuad(QuadVertices& out) const
{
    const auto left = static_cast<float>(bounds.left.value);
    const auto right = static_cast<float>(bounds.right.value);
    const auto top = static_cast<float>(bounds.top.value);
    const auto bottom = static_cast<float>(bounds.bottom.value);
    out = QuadVertices{};
    out.SetRect(left, top, right - left, bottom - top);
}

bool DS_StatObjConstructor::HitTest(float x, float y)
{
    // The bounds are the turned sprite's axis-aligned box as UpdateBounds last wrote it, so a
    // turned sprite also answers at the corners of that box.
    return bounds.ContainsPoint(x, y);
}

bool DS_StatObjConstructor::CountLimitReached(std::int32_t) const
{
    return false;
}

void DS_StatObjConstructor::InitSprite(SpriteParticle& sprite)
{
    sprite.position.x = static_cast<float>(bounds.centreX.value);
    sprite.position.y = static_cast<float>(bounds.centreY.value);
    SetSpriteHalfExtents(sprite, static_cast<float>(spriteSize.value));
    sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
    // Counter-clockwise on a screen whose y points down.
    math::MatrixRotationZ(&turn, static_cast<float>(angle.value) * -kScenePi / 180.0f);
    // The turn matrix stays in `turn`; the flower's UpdateSprite turns its sheared axis by the
    // same matrix, so it relies on this call having run first.
    sprite.axisX = TurnedPoint({1.0f, 0.0f, 0.0f}, turn);
    sprite.axisY = TurnedPoint({0.0f, 1.0f, 0.0f}, turn);
    UpdateBounds(sprite);
}

void DS_StatObjConstructor::UpdateBounds(const SpriteParticle& sprite)
{
    const float x = sprite.position.x;
    const float y = sprite.position.y;
    const float w = sprite.halfWidth;
    const float h = sprite.halfHeight;
    const math::Vec3& a = sprite.axisX;
    const math::Vec3& b = sprite.axisY;
    // Half the axis-aligned box of a rectangle with half extents w and h along axes a and b:
    // unturned axes give spanX = w and spanY = h, and a quarter turn swaps them to spanX = h and
    // spanY = w.
    const float spanX = std::fabs(w * a.x) + std::fabs(h * b.x);
    const float spanY = std::fabs(h * b.y) + std::fabs(w * a.y);
    // Stored sizes and size factors can be anything: the conversions are
    // bounded.
    bounds.left.SetValue(TruncateToInt(x - spanX), nullptr);
    bounds.right.SetValue(TruncateToInt(x + spanX), nullptr);
    bounds.top.SetValue(TruncateToInt(y - spanY), nullptr);
    bounds.bottom.SetValue(TruncateToInt(y + spanY), nullptr);
}

void DS_StatObjConstructor::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    WriteMediaRectangle(ar, bounds);
    WriteParamValue(ar, angle);
    DS_BaseSpriteProp::Save(ar);
}

void DS_StatObjConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadMediaRectangle(ar, bounds);
    ReadParamValue(ar, angle);
    // Flips are read only for exactly kVersionWithFlips, and Save never writes them; every other
    // version goes straight to the base sprite section.
    if (version == kVersionWithFlips) {
        ReadParamValue(ar, flipV);
        ReadParamValue(ar, flipU);
    }
    DS_BaseSpriteProp::Load(ar);
}

void DS_StatObjConstructor::LoadStatSection(ArchiveReader ar)
{
    // The header is read here, so a derived ReadBody can call this after reading its own values.
    ReadBody(ar, ar.ReadSectionHeader().version);
}

// ---- DS_FlowerConstructor --------------------------------------------------------

DS_FlowerConstructor::DS_FlowerConstructor()
{
    // Clock mode 2 is not the faded mode 1, so SwayTimingAlpha leaves the flower's colour unfaded
    // unless a load or a setter changes the mode.
    timing.flags |= kFlowerTimingFlag;
    category = kFlowerCategory;
    timing.clockMode.StoreValue(kFlowerClockMode);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_FlowerConstructor::Clone() const
{
    return std::make_unique<DS_FlowerConstructor>(*this);
}

void DS_FlowerConstructor::UpdateSprite(SpriteParticle& sprite)
{
    // velocity.y is added to the clock's angle, so each sprite sways with its own phase. The sway
    // angle runs over 90 ± swayAmplitude degrees; at a = 0 it is 90, the lean is pi/2 and c is
    // close to 0, which leaves the sprite upright.
    const float a = std::sin(math::AngleWithinTurn(objectClock) + sprite.velocity.y);
    const float c = ShearOfAngle(LeanOfSwayAngle(a * swayAmplitude + kUprightDegrees));
    sprite.axisY = TurnedPoint({c, 1.0f, 0.0f}, turn);
    // The head sways; the foot (centre + turn x (0, h)) stays.
    const float h = sprite.halfHeight;
    // Shearing axisY by c moves the foot by c x h along axisX, so the centre moves back by the
    // same amount: unturned, with c = 0.5 and h = 20, x lies 10 to the left of centreX.
    sprite.position.x = static_cast<float>(bounds.centreX.value) - sprite.axisX.x * h * c;
    sprite.position.y = static_cast<float>(bounds.centreY.value) - sprite.axisX.y * h * c;
}

std::uint32_t DS_FlowerConstructor::ApplyTimingAlpha(std::uint32_t argb) const
{
    return SwayTimingAlpha(*this, argb);
}

void DS_FlowerConstructor::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    // The amplitude float comes before the whole static section; ReadBody reads it in the same
    // place and ignores the version.
    ar->WriteFloat(swayAmplitude);
    DS_StatObjConstructor::Save(ar);
}

void DS_FlowerConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    swayAmplitude = ar.ReadFloat();
    LoadStatSection(ar);
}

// ---- DS_DischargeConstructor -----------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_DischargeConstructor::Clone() const
{
    return std::make_unique<DS_DischargeConstructor>(*this);
}

std::uint32_t DS_DischargeConstructor::NextFrameIndex(std::uint32_t index) const
{
    const std::uint32_t count = frameCount;
    // No other frame to choose.
    if (count <= 1)
        return 0;
    // With two or more frames, draws repeat until one differs from the current index: with 2
    // frames, index 0 always gives 1. An index outside the range is kept by the first draw.
    std::uint32_t next = index;
    while (next == index)
        next = static_cast<std::uint32_t>(crt::rand()) % count;
    return next;
}

void DS_DischargeConstructor::Save(ArchiveWriter ar) const
{
    // The discharge stores no values of its own, only its header before the static section.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    DS_StatObjConstructor::Save(ar);
}

void DS_DischargeConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    LoadStatSection(ar);
}
