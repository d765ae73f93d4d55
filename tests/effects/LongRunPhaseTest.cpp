// Image effects left on screen for a month: every input an effect derives
// from its phase still takes each 10 ms frame's step, as on the first day,
// instead of standing still and jumping when a float phase no longer holds
// the step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/CentreDistortionFX.h"
#include "effects/FlowFieldFX.h"
#include "effects/LineDistortionFX.h"
#include "effects/WaterMoveFX.h"
#include "effects/WaterfallCloudFX.h"
#include "effects/WavesLightFX.h"
#include "tests/effects/DistortionTestSupport.h"
#include "tests/effects/ImageEffectTestSupport.h"
#include "tests/render/QuadTestSupport.h"
#include "tests/support/DistortionEffectWriter.h"

namespace image_effect_test::long_run {
namespace {

using namespace image_effect_writer;

constexpr double kFrame = 0.01;
constexpr int kFrames = 12;
constexpr double kMonth = 30.0 * 86400.0;
// The month is run in this many clock steps of 0.2 s at a speed raised to
// cover it, then the speed goes back to the record's own.
constexpr int kAgeingSteps = 60;
constexpr double kTwoPi = 6.283185307179586;

// An input an effect sets from its phase, read after an update and an
// apply; the span after which the picture shows it the same again (0:
// none); and whether it moves at a steady rate (a time, a shift, a turn) or
// along a wave, whose steps change from frame to frame.
struct Probe {
    std::string name;
    std::function<float(DS_FX_Constructor&)> read;
    double period = 0.0;
    bool steady = true;
};

struct PhaseCase {
    std::string name;
    std::function<std::unique_ptr<DS_FX_Constructor>()> make;
    std::vector<Probe> probes;
};

template <class T, class Fields>
std::function<std::unique_ptr<DS_FX_Constructor>()> Written(DocumentWriter& (*write)(DocumentWriter&, const Fields&),
                                                             Fields fields)
{
    return [write, fields] {
        DocumentWriter w;
        write(w, fields);
        return std::unique_ptr<DS_FX_Constructor>(ReadRecord<T>(w));
    };
}

float Uniform(DS_FX_Constructor& fx, const char* name, std::size_t index)
{
    const std::vector<float> values = fx.effect->GetFloats(name);
    return index < values.size() ? values[index] : NAN;
}

Probe UniformProbe(const char* name, std::size_t index, double period, bool steady = true)
{
    return {std::string(name) + "[" + std::to_string(index) + "]",
            [name, index](DS_FX_Constructor& fx) { return Uniform(fx, name, index); }, period, steady};
}

template <class T>
Probe FieldProbe(const char* name, std::function<float(T&)> read, double period, bool steady = true)
{
    return {name, [read](DS_FX_Constructor& fx) { return read(dynamic_cast<T&>(fx)); }, period, steady};
}

template <class T>
Probe WaveProbe(const char* name, std::function<float(T&)> read)
{
    return FieldProbe<T>(name, std::move(read), 0.0, false);
}

// How far the water's first bump lookup has drifted along x: what the
// effect adds to the turning bump point, plus "Direction2" x "Time". The
// bump picture wraps.
float WaterBumpDrift(DS_FX_Constructor& fx)
{
    const auto& water = dynamic_cast<DS_WaterFX&>(fx);
    return Uniform(fx, "BampTrans", 0) - water.bumpTransform[0] +
           Uniform(fx, "Direction2", 0) * Uniform(fx, "Time", 0);
}

// The steps between successive values, each brought within half a period
// of 0 when the input has one (a wrap by a whole period shows nothing).
std::vector<double> Steps(const std::vector<float>& values, double period)
{
    std::vector<double> steps;
    for (std::size_t i = 1; i < values.size(); ++i) {
        double d = double(values[i]) - double(values[i - 1]);
        if (period > 0.0)
            d -= period * std::round(d / period);
        steps.push_back(d);
    }
    return steps;
}

double LargestMagnitude(const std::vector<double>& steps)
{
    double largest = 0.0;
    for (double d : steps)
        largest = std::max(largest, std::fabs(d));
    return largest;
}

class LongRunPhaseTest : public DistortionInputsFixture {
protected:
    void SetUp() override
    {
        DistortionInputsFixture::SetUp();
        manager->GetTexture(DS_ImageFileLink(kClouds.id, kClouds.path))
            .AddTexture(TextureRef{quad_test::MakeTexture(*device, 2, 2, std::vector<std::uint32_t>(4, ~0u))});
    }

    // Attached at full level. The record stores the speed directly: its
    // factor is brought in step with it, as the month's run at a raised
    // speed leaves it, so that both days run alike.
    void Attach(DS_FX_Constructor& fx)
    {
        fx.speed.QuietSet(fx.speed.value);
        Attached(fx);
        HoldLevel(fx, 1.0f);
    }

    // The probe's values over kFrames frames of 10 ms from `clock` on.
    std::vector<float> Frames(DS_FX_Constructor& fx, const Probe& probe, double& clock)
    {
        std::vector<float> values;
        for (int i = 0; i < kFrames; ++i) {
            clock += kFrame;
            fx.Update(clock);
            fx.Apply(host);
            values.push_back(probe.read(fx));
        }
        return values;
    }

    // A month on the effect's clock at its own speed, run at a raised one.
    static void AgeByAMonth(DS_FX_Constructor& fx, double& clock)
    {
        const std::uint32_t own = fx.speed.value;
        const auto raise = static_cast<std::uint32_t>(kMonth / (0.2 * kAgeingSteps));
        fx.speed.QuietSet(own * raise);
        for (int i = 0; i < kAgeingSteps; ++i) {
            clock += 0.2;
            fx.Update(clock);
        }
        fx.speed.QuietSet(own);
    }

    const LinkKey kClouds{u"pictures\\clouds.bmp", 6};
};

FxFields Speed(std::uint32_t speed)
{
    FxFields fx;
    fx.speed = speed;
    return fx;
}

DirectionFields Along(std::uint32_t magnitude, std::uint32_t speed)
{
    DirectionFields d;
    d.magnitude = magnitude;
    d.angle = 30;
    d.fx = Speed(speed);
    return d;
}

CentralFields Central(std::uint32_t speed)
{
    CentralFields c;
    c.centre = {100.0f, 50.0f, 0.0f};
    c.fx = Speed(speed);
    return c;
}

std::vector<PhaseCase> Cases(const LinkKey& clouds)
{
    constexpr std::int32_t kSine = 3, kNoise = 4;
    WavesFields waves;
    waves.fx = Speed(25);
    RadialWaveFields radial;
    radial.central = Central(50);
    LinearFlowFields linearFlow;
    linearFlow.direction = Along(50, 10);
    RadialFlowFields radialFlow;
    radialFlow.amplitude = 50;
    radialFlow.central = Central(10);
    VortexFields vortex;
    vortex.amplitude = 50;
    vortex.central = Central(10);
    RotationFields rotation;
    rotation.central = Central(200);
    WaterFields water;
    water.fx = Speed(50);
    MoveFields moveSine;
    moveSine.kind = kSine;
    moveSine.direction = Along(50, 50);
    MoveFields moveNoise = moveSine;
    moveNoise.kind = kNoise;
    moveNoise.direction.fx.speed = 2;
    ExpandFields expand;
    expand.kind = kSine;
    expand.central = Central(50);
    BendFields bend;
    bend.kind = kSine;
    bend.amplitudeA = 100;
    bend.amplitudeB = 50;
    bend.central = Central(50);
    PerspectiveFields perspective;
    perspective.kind = kSine;
    perspective.amplitudeA = 100;
    perspective.line.fx = Speed(50);
    StretchFields stretch;
    stretch.kind = kSine;
    stretch.amplitudeA = 100;
    stretch.line.fx = Speed(20);
    LightFields lightSine;
    lightSine.flickerMode = 0;
    lightSine.fx = Speed(40);
    LightIIFields lightNoise;
    lightNoise.strength = 100;
    lightNoise.flickerMode = 3;
    lightNoise.fx = Speed(5);
    WaterfallFields waterfall;
    waterfall.layers = 2;
    waterfall.translucency = 50;
    waterfall.direction = Along(50, 50);
    CloudFields cloud;
    cloud.cloud = {clouds.path, clouds.id};
    cloud.direction = Along(0, 1000);

    return {
        {"waves", Written<DS_WavesFX>(WriteWaves, waves), {UniformProbe("time", 0, 1.0)}},
        {"radial wave", Written<DS_RadialWaveFX>(WriteRadialWave, radial), {UniformProbe("time", 0, 1.0)}},
        {"linear flow", Written<DS_VarrowLinear>(WriteLinearFlow, linearFlow), {UniformProbe("Shift", 0, 1.0)}},
        {"radial flow", Written<DS_VarrowRadial>(WriteRadialFlow, radialFlow), {UniformProbe("Shift", 0, 1.0)}},
        {"vortex flow", Written<DS_VarrowVortical>(WriteVortex, vortex), {UniformProbe("Shift", 0, 1.0)}},
        {"rotation", Written<DS_RotationFX>(WriteRotation, rotation),
         {FieldProbe<DS_RotationFX>("angle", [](DS_RotationFX& fx) { return fx.angle; }, kTwoPi)}},
        {"water", Written<DS_WaterFX>(WriteWater, water),
         {UniformProbe("Time", 0, kTwoPi), {"bump drift", WaterBumpDrift, 1.0, true},
          WaveProbe<DS_WaterFX>("bump turn", [](DS_WaterFX& fx) { return fx.bumpTransform[1]; })}},
        {"move, sine", Written<DS_MoveFX>(WriteMove, moveSine),
         {WaveProbe<DS_MoveFX>("shift", [](DS_MoveFX& fx) { return fx.shift[0]; })}},
        {"move, noise", Written<DS_MoveFX>(WriteMove, moveNoise),
         {WaveProbe<DS_MoveFX>("shift", [](DS_MoveFX& fx) { return fx.shift[0]; })}},
        {"expand", Written<DS_ExpandFX>(WriteExpand, expand),
         {WaveProbe<DS_ExpandFX>("current", [](DS_ExpandFX& fx) { return fx.current; })}},
        {"bend", Written<DS_BendFX>(WriteBend, bend),
         {WaveProbe<DS_BendFX>("angle", [](DS_BendFX& fx) { return fx.angle; })}},
        {"perspective", Written<DS_PerspectiveFX>(WritePerspective, perspective),
         {WaveProbe<DS_PerspectiveFX>("amplitude", [](DS_PerspectiveFX& fx) { return fx.Amplitudes()[0]; })}},
        {"stretch", Written<DS_StretchFX>(WriteStretch, stretch),
         {WaveProbe<DS_StretchFX>("current", [](DS_StretchFX& fx) { return fx.current; })}},
        {"light, sine flicker", Written<DS_LightFX>(WriteLight, lightSine), {UniformProbe("multiplier", 0, 0.0, false)}},
        {"light II, noise flicker", Written<DS_LightFX_II>(WriteLightII, lightNoise),
         {UniformProbe("BlendColor", 3, 0.0, false)}},
        {"waterfall", Written<DS_WaterfallFX>(WriteWaterfall, waterfall),
         {FieldProbe<DS_WaterfallFX>("noise shift", [](DS_WaterfallFX& fx) { return fx.noiseShift[0]; }, 1.0),
          FieldProbe<DS_WaterfallFX>("layer cycle",
                                     [](DS_WaterfallFX& fx) {
                                         return fx.layers.at(0).shiftX /
                                                (-fx.direction.x * fx.magnitude.Scaled());
                                     },
                                     1.0)}},
        {"cloud", Written<DS_CloudFX>(WriteCloud, cloud), {UniformProbe("Velocity", 0, 1.0)}},
    };
}

TEST_F(LongRunPhaseTest, AMonthOnScreenEveryPhaseInputStillTakesEachFramesStep)
{
    for (const PhaseCase& c : Cases(kClouds)) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DS_FX_Constructor> fx = c.make();
        ASSERT_NE(fx, nullptr);
        Attach(*fx);
        ASSERT_NE(fx->effect, nullptr);
        double clock = 0.0;
        std::vector<std::vector<float>> firstDay;
        for (const Probe& probe : c.probes)
            firstDay.push_back(Frames(*fx, probe, clock));
        AgeByAMonth(*fx, clock);
        for (std::size_t p = 0; p < c.probes.size(); ++p) {
            const Probe& probe = c.probes[p];
            SCOPED_TRACE(probe.name);
            const std::vector<double> day = Steps(firstDay[p], probe.period);
            ASSERT_GT(LargestMagnitude(day), 0.0) << "the input moves on the first day";
            const std::vector<double> month = Steps(Frames(*fx, probe, clock), probe.period);
            // A steady input takes the first day's step; one along a wave
            // takes steps that change little from frame to frame.
            const double usual = std::max(LargestMagnitude(day), LargestMagnitude(month));
            int still = 0, off = 0;
            std::string shown;
            for (std::size_t i = 0; i < month.size(); ++i) {
                still += month[i] == 0.0;
                if (probe.steady)
                    off += std::fabs(month[i] - day[0]) > 0.02 * std::fabs(day[0]);
                else
                    off += i > 0 && std::fabs(month[i] - month[i - 1]) > 0.2 * usual;
                shown += ' ';
                shown += std::to_string(month[i]);
            }
            EXPECT_EQ(still, 0) << "frames that left the input where it was; steps:" << shown;
            EXPECT_EQ(off, 0) << "steps unlike the first day's " << day[0] << ":" << shown;
        }
    }
}

// How far apart two values are on a circle of `period`.
double DistanceOnCircle(double a, double b, double period)
{
    const double d = std::fabs(std::remainder(a - b, period));
    return std::min(d, period - d);
}

TEST_F(LongRunPhaseTest, AMonthOnTheWaterShowsWhatItsClockAsItRanGives)
{
    // The water's time is given within the swell's period, the drift it
    // then lacks carried by the bump points: the swell's angle and where
    // both bump lookups land must be those of the clock as it ran.
    WaterFields fields;
    fields.fx = Speed(50);
    fields.angle = 70;
    const std::unique_ptr<DS_FX_Constructor> read = Written<DS_WaterFX>(WriteWater, fields)();
    ASSERT_NE(read, nullptr);
    auto& water = dynamic_cast<DS_WaterFX&>(*read);
    Attach(water);
    double clock = 0.0;
    AgeByAMonth(water, clock);
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        clock += kFrame;
        water.Update(clock);
        water.Apply(host);
        const double time = 2.0 * water.speed.Total(); // "Time" per unit of phase
        const float given = Uniform(water, "Time", 0);
        EXPECT_LT(std::fabs(given), kTwoPi) << "the time stays within the swell's period";
        EXPECT_LT(DistanceOnCircle(given, time, kTwoPi), 1e-5);
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const double drift = Uniform(water, "Direction2", axis);
            for (std::size_t point : {axis, axis + 2}) {
                const double landing = Uniform(water, "BampTrans", point) + drift * given;
                EXPECT_LT(DistanceOnCircle(landing, water.bumpTransform[point] + drift * time, 1.0), 1e-5)
                    << "bump point " << point;
            }
        }
    }
}

} // namespace
} // namespace image_effect_test::long_run
