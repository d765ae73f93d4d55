// The five class registries hold exactly the class names that documents
// store, once the program has installed its document classes: a class that
// drops out of registration would otherwise only show when a document
// holding it is refused, and a stray name would read records no document
// writes.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "objectmodel/ClassRegistry.h"
#include "platform/crt/WideString.h"
#include "player/SlideShow.h"

namespace {

using Names = std::set<kxi_string>;

// Scene objects of a slide, by subsystem.
const Names kMainClasses = {
    // sounds
    u"DS_MP3_Constructor", u"DS_WAV_Constructor",
    // the particle engine
    u"KXI_FieldPtclSys", u"KXI_ParticlePath", u"KXI_ParticleTrace", u"KXI_BrownAnimation", u"KXI_Firefly",
    u"KXI_PSTree_Root", u"KXI_PtclSysPreset", u"KXI_ThroughSpaceCtrl", u"KXI_Tears", u"KXI_StaticObject",
    u"KXI_SigleObjectPath",
    // particle systems and lines
    u"KXI_GrovingLine", u"KXI_SlidingLine", u"KXI_ShootingLine", u"KXI_WavingLine", u"DS_ExplosionConstructor",
    u"DS_PtclFog", u"DS_PtclFire", u"DS_WaterJet", u"DS_RainOnGlass", u"DS_BokehLights", u"KXI_FontainPtclSys",
    u"DS_LightBeams", u"DS_RayOfLight", u"DS_PtclSmoke", u"DS_PtclSmoke2", u"DS_PtclSmoke3", u"DS_PtclFireStream",
    u"DS_Shimmer", u"KXI_SprayPtclSys", u"KXI_BurstPtclSys", u"KXI_SplashPtclSys", u"KXI_VortexPtclSys",
    u"DS_StreamPtclSys",
    // generators
    u"DS_Bling", u"DS_CustomAirBrush", u"DS_TwinklingStars", u"DS_Aurora", u"DS_AnimatedFont", u"DS_FallingStars",
    u"DS_FireworkSimple", u"DS_LightningGN", u"DS_Plant", u"DS_RadialRays", u"DS_Smoke",
    // sprite, 3D, animation and text objects
    u"DS_GodRayConstructor", u"DS_SparkleConstructor", u"DS_FlowConstructor", u"DS_FishConstructor",
    u"DS_GhostConstructor", u"DS_FogConstructor", u"DS_LightingConstructor", u"DS_GrassConstructor",
    u"DS_RainConstructor", u"DS_StatObjConstructor", u"DS_FlowerConstructor", u"DS_BirdConstructor",
    u"DS_DischargeConstructor", u"DS_DischargeFXConstructor", u"DS_3D_in_2D_array_Constructor",
    u"DS_ButterflyConstructor", u"DS_ClockConstructor", u"DS_StaticAnimation", u"DS_BrownAnimation",
    u"DS_PathAnimtion", u"DS_StaticTextConstructor", u"DS_ScrollingTextConstructor", u"DS_TextLinkConstructor",
    u"DS_StaticText", u"DS_ScrollingTex", u"DS_TextLink",
    // picture effects
    u"DS_BackgroundCopy", u"DS_WavesFX", u"DS_LightFX", u"DS_PatternBrush", u"DS_PatternBrushC", u"DS_WaterFX",
    u"DS_MoveFX", u"DS_FireFX", u"DS_ExpandFX", u"DS_RadialWaveFX", u"DS_RotationFX", u"DS_WaterfallFX",
    u"DS_BendFX", u"DS_LightFX_II", u"DS_CloudFX", u"DS_PerspectiveFX", u"DS_VarrowLinear", u"DS_DayToNight",
    u"DS_StretchFX", u"DS_VarrowRadial", u"DS_VarrowVortical", u"DS_HeatDistortion",
};

// Scene objects the program reads beyond those: the underwater wobble, which
// the underwater light embeds, also stands on a slide as an image effect of
// its own (the embedded demo scene's lagoon slide holds one).
const Names kMainClassesOfOurOwn = {u"DS_UnderwaterFX"};

Names Joined(Names first, const Names& second)
{
    first.insert(second.begin(), second.end());
    return first;
}

// Particle-tree nodes, balloons, geometries and emit shapes.
const Names kItemClasses = {
    u"KXI_PSTree_Leaf",      u"KXI_PSTree_Trace",      u"KXI_PSTree_Stem",     u"KXI_PartyBalloon",
    u"KXI_PSGeometry_Point", u"KXI_PSGeometry_Trace",  u"KXI_PSGeometry_Swarm", u"KXI_PSGeomEmit_Point",
    u"KXI_PSGeomEmit_Sector", u"KXI_PSGeomEmit_Rect", u"KXI_PSGeomEmit_Stream",
};

// The plain picture scene and its six variants.
const Names kLightClasses = {
    u"DS_2D_Light",  u"DS_FlameLight", u"DS_GlassBallLight", u"DS_MatrixCodeLight",
    u"FakeUndervater", u"FakeLake2D",  u"DS_WaterRingLight",
};

const Names kSlideContainerClasses = {u"DS_SlideContainer"};

const Names kTimingClasses = {
    u"KXI_ContinuesTimeLine",
    u"KXI_RandomTimeLine",
    u"KXI_ManualTimeLine",
    u"KXI_DependedTimeLine",
};

std::string Listed(const Names& names)
{
    std::string text;
    for (const kxi_string& name : names)
        text += " " + crt::ToUtf8(name);
    return text.empty() ? " none" : text;
}

// The names of `actual` that `expected` lacks.
Names Beyond(const std::vector<kxi_string>& actual, const Names& expected)
{
    Names extra;
    for (const kxi_string& name : actual)
        if (!expected.count(name))
            extra.insert(name);
    return extra;
}

// The names of `expected` that `actual` lacks.
Names Missing(const std::vector<kxi_string>& actual, const Names& expected)
{
    const Names present(actual.begin(), actual.end());
    Names missing;
    for (const kxi_string& name : expected)
        if (!present.count(name))
            missing.insert(name);
    return missing;
}

TEST(ClassRegistries, HoldExactlyTheStoredClassNames)
{
    InstallPlayerDocumentClasses();
    const Names mainClasses = Joined(kMainClasses, kMainClassesOfOurOwn);
    struct Case {
        const char* registry;
        std::vector<kxi_string> actual;
        const Names& expected;
    };
    const Case cases[] = {
        {"main", GetMainClassRegistry().Names(), mainClasses},
        {"item", GetItemClassRegistry().Names(), kItemClasses},
        {"light", GetLightClassRegistry().Names(), kLightClasses},
        {"slide container", GetSlideContainerClassRegistry().Names(), kSlideContainerClasses},
        {"timing", GetTimingClassRegistry().Names(), kTimingClasses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.registry) + " registry");
        EXPECT_TRUE(Missing(c.actual, c.expected).empty()) << "not registered:" << Listed(Missing(c.actual, c.expected));
        EXPECT_TRUE(Beyond(c.actual, c.expected).empty()) << "registered beyond the list:"
                                                          << Listed(Beyond(c.actual, c.expected));
    }
    EXPECT_EQ(kMainClasses.size(), 95u) << "the list of scene objects itself lost or doubled a name";
}

} // namespace
