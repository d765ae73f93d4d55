/*
 * Writes the block for path-based particle systems. The else-if chain picks the first matching
 * class among path stream, trace and through-space, so a system matching several classes gets only
 * the first block. Like its sibling writers, it appends comma-led members to an open object.
 */
#include "tools/scene/SceneJsonPathSystems.h"

#include "particles/engine/systems/PathParticleSystems.h"
#include "particles/engine/systems/ThroughSpace.h"
#include "tools/scene/SceneJson.h"

namespace {

// The curve's length as the running copy samples it (a description is never
// sampled).
float SampledLength(const SplinePath& path)
{
    // Rebuilding a copy leaves the const stored path untouched, and length is read only after
    // RebuildCurve has run on that copy.
    SplinePath sampled(path);
    sampled.RebuildCurve();
    return sampled.length;
}

} // namespace

void WritePathSystemFields(std::ostringstream& out, const KXI_ParticleSystemCtrl& system)
{
    if (const auto* stream = dynamic_cast<const KXI_ParticlePath*>(&system)) {
        out << ", \"pathStream\": {\"points\": " << stream->path.GetPointCount()
            << ", \"length\": " << SampledLength(stream->path) << ", \"rate\": " << stream->rate.rate.value
            << ", \"speed\": " << stream->pathSpeed.value << ", \"width\": " << stream->width.value
            << ", \"wander\": " << stream->wanderMode.value << "}";
    } else if (const auto* trace = dynamic_cast<const KXI_ParticleTrace*>(&system)) {
        out << ", \"trace\": {\"count\": " << trace->count.value << ", \"lifetime\": " << trace->lifetime.value
            << "}";
    } else if (const auto* flight = dynamic_cast<const KXI_ThroughSpaceCtrl*>(&system)) {
        out << ", \"throughSpace\": {\"area\": [";
        const auto& corners = flight->emitter.geometry.area.corners;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            out << (i ? ", " : "");
            // Corners are written in stored order, each formatted by JsonPoint.
            out << JsonPoint(corners[i].value);
        }
        out << "], \"centre\": ";
        out << JsonPoint(flight->centre.value);
        // receding is written as a JSON literal true or false, not as a number.
        out << ", \"rate\": " << flight->emitter.counter.rate.value
            << ", \"receding\": " << (flight->receding ? "true" : "false") << "}";
    }
}
