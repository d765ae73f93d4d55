/*
 * Registers the particle engine's object classes, each under its own kClassName constant. Main
 * classes such as the field system, static object, paths, brownian animation, firefly, tree root
 * and preset go through RegisterMainClass. Geometry shapes, emitters, tree stems, leaves, traces
 * and the party balloon are registered as family classes into the registry that
 * GetItemClassRegistry returns, so the two groups land in different registries.
 */
#include "particles/engine/ParticleEngineClasses.h"

#include "objectmodel/ClassRegistry.h"
#include "particles/engine/systems/BrownAnimation.h"
#include "particles/engine/core/EmitShapes.h"
#include "particles/engine/systems/FieldPtclSys.h"
#include "particles/engine/systems/ObjectPath.h"
#include "particles/engine/systems/Firefly.h"
#include "particles/engine/core/ParticleGeometry.h"
#include "particles/engine/systems/SingleParticle.h"
#include "particles/engine/systems/PathParticleSystems.h"
#include "particles/engine/systems/ThroughSpace.h"
#include "particles/engine/trees/PartyBalloon.h"
#include "particles/engine/trees/TreeLeaves.h"
#include "particles/engine/trees/TreeNodes.h"
#include "particles/engine/trees/TreePreset.h"
#include "particles/engine/trees/TreeRoot.h"

void RegisterParticleEngineClasses()
{
    RegisterMainClass<KXI_FieldPtclSys>(KXI_FieldPtclSys::kClassName);
    RegisterMainClass<KXI_StaticObject>(KXI_StaticObject::kClassName);
    RegisterMainClass<KXI_SigleObjectPath>(KXI_SigleObjectPath::kClassName);
    RegisterMainClass<KXI_ParticlePath>(KXI_ParticlePath::kClassName);
    RegisterMainClass<KXI_ParticleTrace>(KXI_ParticleTrace::kClassName);
    RegisterMainClass<KXI_ThroughSpaceCtrl>(KXI_ThroughSpaceCtrl::kClassName);
    RegisterMainClass<KXI_BrownAnimation>(KXI_BrownAnimation::kClassName);
    RegisterMainClass<KXI_Firefly>(KXI_Firefly::kClassName);
    // From here the geometry and emitter shapes go into the item registry; KXI_PSTree_Root and
    // KXI_PtclSysPreset below return to main registration.
    RegisterFamilyClass<KXI_PSGeometry_Swarm>(GetItemClassRegistry(), KXI_PSGeometry_Swarm::kClassName);
    RegisterFamilyClass<KXI_PSGeometry_Point>(GetItemClassRegistry(), KXI_PSGeometry_Point::kClassName);
    RegisterFamilyClass<KXI_PSGeometry_Trace>(GetItemClassRegistry(), KXI_PSGeometry_Trace::kClassName);
    RegisterFamilyClass<KXI_PSGeomEmit_Point>(GetItemClassRegistry(), KXI_PSGeomEmit_Point::kClassName);
    RegisterFamilyClass<KXI_PSGeomEmit_Sector>(GetItemClassRegistry(), KXI_PSGeomEmit_Sector::kClassName);
    RegisterFamilyClass<KXI_PSGeomEmit_Rect>(GetItemClassRegistry(), KXI_PSGeomEmit_Rect::kClassName);
    RegisterFamilyClass<KXI_PSGeomEmit_Stream>(GetItemClassRegistry(), KXI_PSGeomEmit_Stream::kClassName);
    RegisterFamilyClass<KXI_PSTree_Stem>(GetItemClassRegistry(), KXI_PSTree_Stem::kClassName);
    RegisterFamilyClass<KXI_PSTree_Leaf>(GetItemClassRegistry(), KXI_PSTree_Leaf::kClassName);
    RegisterFamilyClass<KXI_PSTree_Trace>(GetItemClassRegistry(), KXI_PSTree_Trace::kClassName);
    RegisterMainClass<KXI_PSTree_Root>(KXI_PSTree_Root::kClassName);
    RegisterMainClass<KXI_PtclSysPreset>(KXI_PtclSysPreset::kClassName);
    RegisterFamilyClass<KXI_PartyBalloon>(GetItemClassRegistry(), KXI_PartyBalloon::kClassName);
}
