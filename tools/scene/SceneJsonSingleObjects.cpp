/*
 * Writes the static-object and object-path blocks for particle systems. The two checks are
 * independent, so a system of both classes gets both blocks, static first.
 */
#include "tools/scene/SceneJsonSingleObjects.h"

#include "particles/engine/systems/ObjectPath.h"
#include "particles/engine/systems/SingleParticle.h"

namespace {

void WriteStaticObject(std::ostringstream& out, const KXI_StaticObject& object)
{
    out << ", \"static\": {\"quad\": [";
    for (std::size_t i = 0; i < object.quad.corners.size(); ++i) {
        const math::Vec3& c = object.quad.corners[i].value;
        // Each corner becomes its own [x, y, z] array, so quad is an array of arrays.
        out << (i ? ", " : "") << "[" << c.x << ", " << c.y << ", " << c.z << "]";
    }
    out << "], \"turnSpeed\": " << object.turnSpeed.value << ", \"reverse\": " << object.reverse.value << "}";
}

void WriteObjectPath(std::ostringstream& out, const KXI_SigleObjectPath& object)
{
    // points is only the count of path points; their coordinates are not written.
    out << ", \"walk\": {\"points\": " << object.path.points.size() << ", \"orientation\": "
        << object.orientation.value << ", \"speed\": " << object.walkSpeed.value << "}";
}

} // namespace

void WriteSingleObjectFields(std::ostringstream& out, const KXI_ParticleSystemCtrl& system)
{
    if (const auto* picture = dynamic_cast<const KXI_StaticObject*>(&system))
        WriteStaticObject(out, *picture);
    if (const auto* walker = dynamic_cast<const KXI_SigleObjectPath*>(&system))
        WriteObjectPath(out, *walker);
}
