/*
 * Holds the effect link and the loaded effect for sprite-effect controllers, and reads and writes
 * their chained sections, each one followed by its parent's. A DS_BaseFXCtrl builds a DS_FXObj
 * around a clone of itself. That object fetches the effect once when it is built, steps the
 * sprites and fills the quads each frame, then draws only when the controller's
 * SetEffectParameters agrees. DS_StatBaseFXCtrl adds a centre point, moved to the middle of the
 * picture on the first fetch only.
 */
#include "particles/systems/FXControllers.h"

#include "objectmodel/StoredParams.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/objects/ViewObjCtrl.h"

namespace {

constexpr std::int32_t kFirstStatVersionWithSize = 2;

} // namespace

// ---- DS_FXParticleSystemCtrl ------------------------------------------------------

void DS_FXParticleSystemCtrl::FetchEffect()
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    // The built-in fallback replaces only bytes this platform cannot run. An empty or missing link
    // leaves no effect.
    effect = ResolveEffectWithFallback(*manager, effectLink, BuiltinEffectName(), BuiltinEffectRule::ForUnrunnableBytesOnly)
                 .effect;
}

void DS_FXParticleSystemCtrl::Save(ArchiveWriter ar) const
{
    // The link is registered before anything is written, so the effect's bytes are saved with the
    // document even when only this section refers to them.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterLink(effectLink);
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteFileLink(ar, effectLink);
    DS_BaseSpriteProp::Save(ar);
}

void DS_FXParticleSystemCtrl::Load(ArchiveReader ar)
{
    // The section's version is read but not checked, because version 1 is the only layout.
    ar.ReadSectionHeader();
    ReadFileLink(ar, effectLink);
    DS_BaseSpriteProp::Load(ar);
}

// ---- DS_BaseFXCtrl -------------------------------------------------------------------

std::unique_ptr<KXI_RenderObj> DS_BaseFXCtrl::CreateRenderObject()
{
    std::unique_ptr<DS_BaseFXCtrl> clone = CloneAs<DS_BaseFXCtrl>(*this);
    // If the clone fails there is no render object at all.
    if (!clone)
        return nullptr;
    return std::make_unique<DS_FXObj>(std::move(clone));
}

void DS_BaseFXCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    DS_FXParticleSystemCtrl::Save(ar);
}

void DS_BaseFXCtrl::Load(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    DS_FXParticleSystemCtrl::Load(ar);
}

// ---- DS_StatBaseFXCtrl -----------------------------------------------------------------

DS_StatBaseFXCtrl::DS_StatBaseFXCtrl()
    : centre(math::Vec3{CurrentPictureWidth() / 2.0f, CurrentPictureHeight() / 2.0f, 0.0f}), height(0), width(0)
{
}

void DS_StatBaseFXCtrl::FetchEffect()
{
    DS_BaseFXCtrl::FetchEffect();
    // Once keepId is 1, later fetches keep the centre where it has been moved or loaded.
    if (keepId != 0)
        return;
    math::Vec3 middle = centre.value;
    // Only x and y move to the picture's middle. z keeps its value.
    middle.x = CurrentPictureWidth() / 2.0f;
    middle.y = CurrentPictureHeight() / 2.0f;
    centre.StoreValue(middle);
    keepId = 1;
}

void DS_StatBaseFXCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteFloat(centre.value.x);
    ar->WriteFloat(centre.value.y);
    ar->WriteFloat(centre.value.z);
    WriteParamValue(ar, height);
    WriteParamValue(ar, width);
    DS_BaseFXCtrl::Save(ar);
}

void DS_StatBaseFXCtrl::Load(ArchiveReader ar)
{
    const std::int32_t version = ar.ReadSectionHeader().version;
    ReadParamValue(ar, centre);
    // Version-1 sections have no size, so height and width keep their defaults.
    if (version >= kFirstStatVersionWithSize) {
        ReadParamValue(ar, height);
        ReadParamValue(ar, width);
    }
    DS_BaseFXCtrl::Load(ar);
}

// ---- DS_FXObj ------------------------------------------------------------------------

DS_FXObj::DS_FXObj(std::unique_ptr<DS_BaseFXCtrl> controller)
    : ParticleGeomArray(std::move(controller)), m_fx(static_cast<DS_BaseFXCtrl*>(&Controller()))
{
    // m_fx points into the controller the base now owns, so it lives exactly as long as this
    // object does.
    m_fx->FetchEffect();
}

void DS_FXObj::Render(DS_ABRender& renderer)
{
    gfx::Effect* effect = m_fx->HeldEffect();
    if (!effect || !m_fx->SetEffectParameters(renderer, *this))
        return;
    renderer.DrawColoredWithEffect(Quads(), *effect);
}

void DS_FXObj::Animate(double time)
{
    // The sprites are updated first, so that the quads are filled from this frame's sprite values.
    StepSprites(time);
    FillVertices(Controller());
}
