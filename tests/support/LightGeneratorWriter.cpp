/*
 * Writes the particle and light generator records of a scene document through DocumentWriter. Each
 * writer emits its class section and its own fields, then calls the writer of the record it builds
 * on (WriteTexGenerator, WriteStaticGenerator, WriteOriginGenerator or WriteStringGenerator), so
 * one call writes the whole chain. Some fields are present or absent depending on the version held
 * in the fields.
 */
#include "tests/support/LightGeneratorWriter.h"

namespace generator_writer {

namespace {

DocumentWriter& WriteQuad(DocumentWriter& w, const StoredQuad& quad)
{
    // Each corner becomes three floats, x then y then z.
    for (const Point& corner : quad)
        WritePoint(w, corner);
    return w;
}

} // namespace

StoredQuad RectangleQuad(float x, float y, float width, float height)
{
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    // The corners are centred on (x, y), at z 0, in the order left-low, left-high, right-low,
    // right-high. For example, x 10, y 20, width 4 and height 2 give (8,19), (8,21), (12,19),
    // (12,21).
    return {{{x - hw, y - hh, 0.0f}, {x - hw, y + hh, 0.0f}, {x + hw, y - hh, 0.0f}, {x + hw, y + hh, 0.0f}}};
}

DocumentWriter& WriteRegionGenerator(DocumentWriter& w, const RegionGeneratorFields& f)
{
    w.Section(u"DS_ParticleRctRgnGenerator", f.version);
    WriteQuad(w, f.region);
    return WriteTexGenerator(w, f.textured);
}

DocumentWriter& WriteFallingStars(DocumentWriter& w, const FallingStarsFields& f)
{
    w.Section(u"DS_FallingStars", f.version);
    w.Dword(f.starSpeed).Dword(f.starRate).Dword(f.direction).Dword(f.starSize).Dword(f.glowFactor);
    w.Dword(f.holdTime).Dword(f.fadeInTime).Dword(f.fadeOutTime);
    WriteQuad(w, f.region);
    return WriteTexGenerator(w, f.textured);
}

DocumentWriter& WriteOriginGenerator(DocumentWriter& w, const OriginGeneratorFields& f)
{
    w.Section(u"DS_ParticleOriginGenerator", f.version);
    w.Dword(f.launchLifetime).Dword(f.launchRate).Dword(f.launchSize).Dword(f.direction);
    // Version 1 has no spread, so originSpeed follows direction directly.
    if (f.version > 1)
        w.Dword(f.spread);
    w.Dword(f.originSpeed);
    return WriteStaticGenerator(w, f.base);
}

DocumentWriter& WriteFireworkSimple(DocumentWriter& w, const FireworkFields& f)
{
    w.Section(u"DS_FireworkSimple", f.version);
    w.Dword(f.rocketCount).Dword(f.quadSize).Dword(f.rocketSpeed).Dword(f.glowFactor);
    return WriteOriginGenerator(w, f.origin);
}

DocumentWriter& WriteStringGenerator(DocumentWriter& w, const StringGeneratorFields& f)
{
    w.Section(u"DS_StringGenerator", f.version);
    WritePoint(w, f.start);
    WritePoint(w, f.end);
    return WriteTexGenerator(w, f.textured);
}

DocumentWriter& WriteLightning(DocumentWriter& w, const LightningFields& f)
{
    w.Section(u"DS_LightningGN", f.version);
    w.Dword(f.coreWidth).Dword(f.passes).Dword(f.jaggedness).Dword(f.seed).Dword(f.branchLength);
    w.Dword(f.branchAngle).Dword(f.endWidth).Dword(f.branches).Dword(f.subBranches).Dword(f.twigs);
    // The legacy timing values are written only for versions below 2.
    if (f.version < 2)
        for (std::uint32_t value : f.legacyTiming)
            w.Dword(value);
    // Long writes four bytes, just as Dword and Int do.
    w.Dword(f.flicker).Dword(f.glowWidth).Long(f.randomFlag);
    return WriteStringGenerator(w, f.string);
}

DocumentWriter& WriteSmoke(DocumentWriter& w, const SmokeFields& f)
{
    w.Section(u"DS_Smoke", f.version);
    w.Dword(f.drift);
    return WriteOriginGenerator(w, f.origin);
}

} // namespace generator_writer
