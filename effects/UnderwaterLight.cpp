/*
 * Reads and writes the FakeUndervater record and runs its embedded underwater effect over the
 * frame that the render-target pass finishes.
 */
#include "effects/UnderwaterLight.h"

#include "objectmodel/StoredParams.h"
#include "render/resources/ResourceLoading.h"

namespace {

constexpr std::int32_t kVersionWithSpeedOnly = 1;

} // namespace

void ReadEmbeddedUnderwaterFX(ArchiveReader ar, DS_UnderwaterFX& effect)
{
    ReadEmbeddedEffect(ar, effect);
}

bool FakeUndervater::ReadBody(ArchiveReader ar, std::int32_t version)
{
    if (version == kVersionWithSpeedOnly) {
        ReadParamValue(ar, underwater.speed);
        // Version 1 records held twice the speed: a stored 40 becomes 20 through the setter.
        underwater.speed.SetChangedValue(underwater.speed.value >> 1, nullptr);
    } else {
        ReadEmbeddedUnderwaterFX(ar, underwater);
    }
    DS_2D_Light::Load(ar, *this);
    return true;
}

void FakeUndervater::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kClassName, kWrittenVersion);
    // Always written as a complete tagged effect record, the layout of versions after 1.
    underwater.Save(ar);
    DS_2D_Light::Save(ar);
}

void FakeUndervater::CreateDeviceObjects()
{
    DS_2D_Light::CreateDeviceObjects();
    // An empty texture reference, so the effect is attached without a mask.
    gfx::Ref<gfx::Texture> noMask;
    underwater.Attach(&noMask);
}

void FakeUndervater::UpdateCamera(double time)
{
    // The camera and the effect share the same time.
    m_camera.Update(time);
    underwater.Update(time);
}

bool FakeUndervater::NeedsRenderTarget() const
{
    return true;
}

void FakeUndervater::DrawBorderBars(bool skip)
{
    // Only the light's own pass gives a finished frame; without one the
    // frame is already on the target.
    if (gfx::Texture* frame = EndRenderTarget(false)) {
        SetTargetTexture(frame);
        if (underwater.CanApply(*this))
            underwater.Apply(*this);
        else
            DrawFramePlainly(frame);
    }
    DS_2D_Light::DrawBorderBars(skip);
}
