/*
 * Writes Brownian wanderer data for particle systems. Fireflies, handled here as Brownian
 * animations, get an extra trail block after the Brownian one. Fragments are comma-led and append
 * to an object the caller has opened.
 */
#include "tools/scene/SceneJsonWanderers.h"

#include "particles/engine/systems/BrownAnimation.h"
#include "particles/engine/systems/Firefly.h"
#include "platform/crt/WideString.h"
#include "tools/scene/SceneJson.h"

namespace {

void WriteBrownian(std::ostringstream& out, const KXI_BrownAnimation& brown)
{
    // Corners 0 and 3 are read as left-top and right-bottom, so the area needs at least four
    // corners; only their x and y go out, as [left, top, right, bottom].
    const math::Vec3& leftTop = brown.area.area.corners[0].value;
    const math::Vec3& rightBottom = brown.area.area.corners[3].value;
    out << ", \"brownian\": {\"count\": " << brown.count.value << ", \"area\": [" << leftTop.x << ", " << leftTop.y
        << ", " << rightBottom.x << ", " << rightBottom.y << "], \"drift\": " << brown.driftScale.value
        << ", \"change\": " << brown.changeRate.value << ", \"turn\": " << brown.turnTime.value << "}";
}

// The trail's own block: what it draws and how its particles live.
void WriteTrail(std::ostringstream& out, const KXI_ParticleTracer& trail)
{
    const ParticleSystemParams& block = trail.params;
    out << ", \"trail\": {\"rate\": " << trail.emitter.counter.rate.value << ", \"lifetime\": " << trail.lifetime.value
        << ", \"spread\": " << trail.spread.value << ", \"velocity\": " << trail.velocityFactor.value
        << ", \"texture\": \"" << JsonEscape(crt::ToUtf8(block.textureName.value)) << "\", \"pictures\": [";
    const auto& pictures = block.textureLink.value.pictures;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        out << (i ? ", " : "") << JsonLink(pictures[i]);
    out << "], \"effect\": " << JsonLink(block.effectLink) << ", \"size\": " << block.particleSize.value
        << ", \"blend\": " << block.blendMode.value << ", \"glow\": " << block.glowMode.value << ", \"colours\": [";
    // Colours are written in stored order, each streamed as it is.
    const auto& colours = block.colours.colors.value;
    for (std::size_t i = 0; i < colours.size(); ++i)
        out << (i ? ", " : "") << colours[i];
    // Only the first two percents of each envelope are written, so each envelope must hold at
    // least two.
    out << "], \"sizeEnvelope\": [" << block.sizeEnvelope.percents[0].value << ", "
        << block.sizeEnvelope.percents[1].value << "], \"opacityEnvelope\": ["
        << block.opacityEnvelope.percents[0].value << ", " << block.opacityEnvelope.percents[1].value
        << "], \"flags\": " << block.flags << "}";
}

} // namespace

void WriteWandererFields(std::ostringstream& out, const KXI_ParticleSystemCtrl& system)
{
    const auto* brown = dynamic_cast<const KXI_BrownAnimation*>(&system);
    if (!brown)
        return;
    WriteBrownian(out, *brown);
    // The trail is written only for fireflies, and only after the Brownian block.
    if (const auto* firefly = dynamic_cast<const KXI_Firefly*>(brown))
        WriteTrail(out, firefly->trail);
}
