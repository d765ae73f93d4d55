/*
 * Writes particle trees as nested JSON. WriteTreeFields adds a "tree" member only for tree roots,
 * and WriteNodes and WriteNode call each other, so every node carries its own children array down
 * to the leaves. Each node writes its class (the stored name of its dynamic type), its name, its
 * geometry or null, any leaf extras, then its children. A geometry object combines optional swarm
 * and emitter members with at most one emit-shape block.
 */
#include "tools/scene/SceneJsonTrees.h"

#include <typeinfo>

#include "objectmodel/ClassRegistry.h"
#include "particles/engine/core/EmitShapes.h"
#include "particles/engine/core/ParticleGeometry.h"
#include "particles/engine/trees/PartyBalloon.h"
#include "particles/engine/trees/TreeLeaves.h"
#include "particles/engine/trees/TreePreset.h"
#include "platform/crt/WideString.h"
#include "tools/scene/SceneJson.h"

namespace {

std::string ClassOf(const DS_IOF_Item& item)
{
    // typeid on a reference to a polymorphic object yields its dynamic type, so the name is that
    // of the most derived class, not DS_IOF_Item.
    return JsonString(kxi_string(StoredClassNameOf(typeid(item))));
}

std::string Vector(const math::Vec3& v)
{
    return "[" + JsonNumber(v.x) + ", " + JsonNumber(v.y) + ", " + JsonNumber(v.z) + "]";
}

std::string Sector(const MediaSector& sector)
{
    // Pairs the sector's value with its spread as a two-element array.
    return "[" + std::to_string(sector.value) + ", " + std::to_string(sector.spread.value) + "]";
}

std::string Forces(const StandardForceParams& forces)
{
    // Builds a nested object with mode, gravity and airResistance, to be placed after a "forces"
    // key.
    return "{\"mode\": " + std::to_string(forces.gravityMode.value) + ", \"gravity\": " +
           std::to_string(forces.gravity.value) + ", \"airResistance\": " + std::to_string(forces.airResistance.value) +
           "}";
}

void WriteEmitterFields(std::ostringstream& out, const KXI_PSGeometry_Emitter& e)
{
    // speed is written as a [value, jitter] pair, and the time values are formatted through
    // JsonNumber.
    out << ", \"count\": " << e.count.value << ", \"lifetime\": " << JsonNumber(e.lifetime.value)
        << ", \"period\": " << JsonNumber(e.period.value) << ", \"pause\": " << JsonNumber(e.pause.value)
        << ", \"delay\": " << JsonNumber(e.delay.value) << ", \"speed\": [" << e.speed.value << ", "
        << e.speed.jitter.value << "], \"attached\": " << e.attached.value;
}

// The fields of the emit shapes (placement, launch, forces).
void WriteShapeFields(std::ostringstream& out, const KXI_PtclSys_Geometry& g)
{
    // Only the first matching shape class writes anything; a geometry of none of these classes
    // adds no shape fields.
    if (const auto* point = dynamic_cast<const KXI_PSGeomEmit_Point*>(&g)) {
        out << ", \"launch\": " << Sector(point->launch) << ", \"distance\": " << point->distance.value
            << ", \"cone\": " << point->cone.value << ", \"forces\": " << Forces(point->forces);
    } else if (const auto* sector = dynamic_cast<const KXI_PSGeomEmit_Sector*>(&g)) {
        out << ", \"placement\": " << Sector(sector->placement) << ", \"radius\": " << sector->radius.value
            << ", \"launch\": " << Sector(sector->launch) << ", \"forces\": " << Forces(sector->forces);
    } else if (const auto* rect = dynamic_cast<const KXI_PSGeomEmit_Rect*>(&g)) {
        out << ", \"box\": [" << rect->width.value << ", " << rect->height.value << "], \"launch\": "
            << Sector(rect->launch) << ", \"forces\": " << Forces(rect->forces);
    } else if (const auto* stream = dynamic_cast<const KXI_PSGeomEmit_Stream*>(&g)) {
        out << ", \"start\": " << Vector(stream->start.value) << ", \"end\": " << Vector(stream->end.value)
            << ", \"directions\": [" << stream->startDirection.value << ", " << stream->endDirection.value
            << "], \"perspective\": " << stream->perspective.value;
    }
}

void WriteGeometry(std::ostringstream& out, const KXI_PtclSys_Geometry& g)
{
    // Unlike the comma-led writers, this one opens the geometry object itself and closes it at the
    // end.
    out << "{\"class\": " << ClassOf(g) << ", \"name\": " << JsonString(g.name) << ", \"offset\": "
        << Vector(g.offset.value);
    // The swarm and emitter checks are independent, so both can apply, and both come before the
    // shape fields.
    if (const auto* swarm = dynamic_cast<const KXI_PSGeometry_Swarm*>(&g))
        out << ", \"count\": " << swarm->count.value << ", \"box\": [" << swarm->width.value << ", "
            << swarm->height.value << "], \"wanderSpeed\": " << swarm->wanderSpeed.value;
    if (const auto* emitter = dynamic_cast<const KXI_PSGeometry_Emitter*>(&g))
        WriteEmitterFields(out, *emitter);
    WriteShapeFields(out, g);
    out << "}";
}

void WriteLeafFields(std::ostringstream& out, const KXI_PSTree_Leaf& leaf)
{
    const DS_NamedFileLinkData& set = leaf.textures.value;
    out << ", \"pictures\": [";
    for (std::size_t i = 0; i < set.pictures.size(); ++i)
        out << (i ? ", " : "") << JsonLink(set.pictures[i]);
    out << "], \"grid\": [" << set.columns << ", " << set.rows << "], \"size\": " << leaf.size.value
        << ", \"blend\": " << leaf.blend.value << ", \"glow\": " << leaf.glowMode.value;
    if (const auto* trace = dynamic_cast<const KXI_PSTree_Trace*>(&leaf))
        out << ", \"lifetime\": " << JsonNumber(trace->lifetime.value);
    if (const auto* balloon = dynamic_cast<const KXI_PartyBalloon*>(&leaf))
        out << ", \"lightMaps\": [" << balloon->firstLightMapOpacity.value << ", "
            << balloon->secondLightMapOpacity.value << "]";
}

// Declared ahead because WriteNode and WriteNodes recurse into each other.
void WriteNodes(std::ostringstream& out, const TreeNodeVector& nodes);

void WriteNode(std::ostringstream& out, const KXI_PSTree_Node& node)
{
    out << "{\"class\": " << ClassOf(node) << ", \"name\": " << JsonString(node.name) << ", \"geometry\": ";
    // A node without geometry writes null, so the geometry key is always present.
    if (node.geometry)
        WriteGeometry(out, *node.geometry);
    else
        out << "null";
    // Leaf fields go between the geometry and the children, and trace or balloon extras follow the
    // common leaf fields.
    if (const auto* leaf = dynamic_cast<const KXI_PSTree_Leaf*>(&node))
        WriteLeafFields(out, *leaf);
    out << ", \"children\": ";
    WriteNodes(out, node.children);
    out << "}";
}

// Read trees are at most kMaxTreeDepth levels deep, which bounds the
// recursion.
void WriteNodes(std::ostringstream& out, const TreeNodeVector& nodes)
{
    out << "[";
    bool first = true;
    // Null handles are skipped, and the first flag controls the separator so that a skip leaves no
    // stray comma; for example [null, A, B] is written as [A, B].
    for (const TreeNodeHandle& node : nodes.value) {
        if (!node)
            continue;
        out << (first ? "" : ", ");
        first = false;
        WriteNode(out, *node);
    }
    out << "]";
}

void WritePreset(std::ostringstream& out, const KXI_PtclSysPreset& preset)
{
    // presetValue and the list entries are streamed as they are, without JSON quoting.
    out << ", \"preset\": {\"value\": " << preset.presetValue << ", \"list\": [";
    for (std::size_t i = 0; i < preset.presetList.size(); ++i)
        out << (i ? ", " : "") << preset.presetList[i];
    out << "]}";
}

} // namespace

void WriteTreeFields(std::ostringstream& out, const DS_IOF_Item& item)
{
    const auto* root = dynamic_cast<const KXI_PSTree_Root*>(&item);
    if (!root)
        return;
    // The tree object holds effect, offset, an optional preset and children, and is closed after
    // the children.
    out << ", \"tree\": {\"effect\": " << JsonLink(root->effectLink) << ", \"offset\": " << Vector(root->offset.value);
    // Only roots that are also presets get the preset member.
    if (const auto* preset = dynamic_cast<const KXI_PtclSysPreset*>(root))
        WritePreset(out, *preset);
    out << ", \"children\": ";
    WriteNodes(out, root->children);
    out << "}";
}
