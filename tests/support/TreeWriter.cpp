/*
 * Writes particle-tree sections: roots, stems, leaves and traces, each writing its own section and
 * fields, then a node section holding a name, a geometry written by the caller's callback, and a
 * child count followed by each child's writer. Geometries nest: point and swarm geometries and the
 * point emitter shape write their own fields, then a geometry or emitter section that ends in the
 * shared size, opacity, vibration and spin fields. Sections, forces and spin all carry kVersion,
 * 1.
 */
#include "tests/support/TreeWriter.h"

namespace tree_writer {

namespace {
constexpr std::int32_t kVersion = 1;

// A leading 1, then the seven percentages in order.
void WriteEnvelope(DocumentWriter& w, const std::uint32_t (&percents)[7])
{
    w.Int(1);
    for (std::uint32_t p : percents)
        w.Dword(p);
}
} // namespace

// Forces and spin have no section header; the version integer leads them.
void WriteForces(DocumentWriter& w, const StoredForces& forces)
{
    w.Int(kVersion).Int(forces.gravityMode).Dword(forces.gravity).Dword(forces.airResistance);
}

void WriteSpin(DocumentWriter& w, const StoredSpin& spin)
{
    w.Int(kVersion).Int(spin.directionMode).Dword(spin.speed).Dword(spin.speedJitter).Int(spin.rotationMode);
    w.Dword(spin.startAngle).Dword(spin.startAngleJitter);
}

void WriteGeometrySection(DocumentWriter& w, const StoredGeometry& g)
{
    // The name and the three offset floats come before the oscillations, jitters and envelopes, in
    // this fixed order.
    w.Section(u"KXI_PtclSys_Geometry", kVersion).WideString(g.name);
    w.Float(g.offset[0]).Float(g.offset[1]).Float(g.offset[2]);
    particle_writer::WriteOscillation(w, g.sizeOscillation);
    particle_writer::WriteOscillation(w, g.opacityOscillation);
    w.Dword(g.sizeJitter[0]).Dword(g.sizeJitter[1]).Dword(g.opacityJitter[0]).Dword(g.opacityJitter[1]);
    WriteEnvelope(w, g.sizeEnvelope);
    WriteEnvelope(w, g.opacityEnvelope);
    particle_writer::WriteOscillation(w, g.vibrationAlong);
    particle_writer::WriteOscillation(w, g.vibrationAcross);
    WriteSpin(w, g.spin);
}

void WriteEmitterSection(DocumentWriter& w, const StoredEmitter& e)
{
    // The emitter's own fields come first, then the shared geometry section.
    w.Section(u"KXI_PSGeometry_Emitter", kVersion).Float(e.lifetime).Dword(e.count).Float(e.period).Float(e.pause);
    w.Float(e.delay).Dword(e.speed[0]).Dword(e.speed[1]).Int(e.attached);
    WriteGeometrySection(w, e.geometry);
}

void WritePointShape(DocumentWriter& w, const StoredPointShape& s)
{
    w.Section(u"KXI_PSGeomEmit_Point", kVersion).Dword(s.launchCentre).Dword(s.launchSpread);
    w.Dword(s.distance).Int(s.cone);
    WriteForces(w, s.forces);
    WriteEmitterSection(w, s.emitter);
}

void WriteStem(DocumentWriter& w, const std::u16string& name, const std::function<void(DocumentWriter&)>& writeGeometry,
               const std::vector<std::function<void(DocumentWriter&)>>& children)
{
    // The stem section is followed at once by a node section; here the child count is written with
    // Int rather than Count.
    w.Section(u"KXI_PSTree_Stem", kVersion);
    w.Section(u"KXI_PSTree_Node", kVersion).WideString(name);
    writeGeometry(w);
    w.Int(static_cast<std::int32_t>(children.size()));
    for (const auto& child : children)
        child(w);
}

// ---- leaves, trace leaves and roots ----------------------------------------------

namespace {

void WriteNodeSection(DocumentWriter& w, const std::u16string& name, const WriteItem& writeGeometry,
                      const std::vector<WriteItem>& children)
{
    // Shared by leaves; children follow the count, each written by its own callback.
    w.Section(u"KXI_PSTree_Node", kVersion).WideString(name);
    writeGeometry(w);
    w.Count(children.size());
    for (const WriteItem& child : children)
        child(w);
}

void WriteLeafFields(DocumentWriter& w, const StoredLeaf& leaf)
{
    // The effect link, the set name and the counted picture links come first; a fixed 2 precedes
    // the columns and rows, and a fixed 1 precedes the counted colour list.
    description_writer::WriteLink(w, leaf.effect);
    w.WideString(leaf.setName).Count(leaf.pictures.size());
    for (const description_writer::StoredLink& picture : leaf.pictures)
        description_writer::WriteLink(w, picture);
    w.Dword(2).Dword(leaf.columns).Dword(leaf.rows);
    description_writer::WriteLink(w, leaf.source);
    w.Dword(leaf.speed).Int(leaf.reverse).Int(leaf.flipV).Int(leaf.flipU).Dword(leaf.size);
    w.Int(1).Count(leaf.colours.size());
    for (const std::uint32_t colour : leaf.colours)
        w.Dword(colour);
    w.Int(leaf.colourMode).Int(leaf.randomPick).Dword(leaf.transparency);
    w.Int(leaf.blend).Int(leaf.glowMode).Dword(leaf.glowStrength).Int(leaf.glowColour).Dword(leaf.glowBrightness);
    w.Int(leaf.glowPasses);
}

} // namespace

void WritePointGeometry(DocumentWriter& w, const StoredGeometry& geometry)
{
    w.Section(u"KXI_PSGeometry_Point", kVersion);
    WriteGeometrySection(w, geometry);
}

void WriteSwarmGeometry(DocumentWriter& w, const StoredSwarm& s)
{
    // The swarm's six fields precede the shared geometry section.
    w.Section(u"KXI_PSGeometry_Swarm", kVersion).Dword(s.count).Dword(s.wanderSpeed);
    w.Dword(s.changeRate).Dword(s.changeTime);
    w.Dword(s.width).Dword(s.height);
    WriteGeometrySection(w, s.geometry);
}

void WriteLeaf(DocumentWriter& w, const StoredLeaf& leaf, const std::u16string& name, const WriteItem& writeGeometry,
               const std::vector<WriteItem>& children)
{
    w.Section(u"KXI_PSTree_Leaf", kVersion);
    WriteLeafFields(w, leaf);
    WriteNodeSection(w, name, writeGeometry, children);
}

void WriteTrace(DocumentWriter& w, const StoredTrace& trace, const std::u16string& name,
                const WriteItem& writeGeometry)
{
    // Lifetime and two envelopes, then a whole leaf, written without a children argument.
    w.Section(u"KXI_PSTree_Trace", kVersion).Float(trace.lifetime);
    WriteEnvelope(w, trace.sizeEnvelope);
    WriteEnvelope(w, trace.opacityEnvelope);
    WriteLeaf(w, trace.leaf, name, writeGeometry);
}

void WriteRoot(DocumentWriter& w, const StoredRoot& root, const std::vector<WriteItem>& children)
{
    // Children are written before the constructor block, which ends the root.
    w.Section(u"KXI_PSTree_Root", kVersion);
    description_writer::WriteLink(w, root.effect);
    w.Float(root.offset[0]).Float(root.offset[1]).Float(root.offset[2]).Int(root.storedInteger);
    w.Count(children.size());
    for (const WriteItem& child : children)
        child(w);
    description_writer::WriteConstructor(w, root.base);
}

} // namespace tree_writer
