/*
 * Gives the finishing lights the picture's bounding rect and a fallback that draws a held frame
 * over the picture quad.
 */
#include "effects/FinishingLight.h"

#include "platform/gfx/Device.h"
#include "render/objects/ABObjConstructor.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"

bool FrameFinishingLight::AddBoundingRect(BoundingRectList& rects) const
{
    return AddPictureBoundingRect(rects);
}

void FrameFinishingLight::DrawFramePlainly(gfx::Texture* frame)
{
    gfx::Device* device = GetResourceDevice();
    RenderContext* context = g_RenderContextTls;
    if (!device || !context || !frame)
        return;
    // Blending off makes the frame replace what the target already holds.
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kFalse);
    DrawPictureQuad(*device, *context, frame);
}
