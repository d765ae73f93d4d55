/*
 * Places and scales the quad's corners against the device's back buffer, whose size both device
 * overloads read through GetBackBufferDesc; a device without one gives a 0 x 0 target.
 */
#include "render/resources/QuadVertices.h"

#include "platform/gfx/Device.h"
#include "render/resources/RenderTargetPairTextures.h"

void QuadVertices::FillTarget(const gfx::Device& device)
{
    const gfx::SurfaceDesc backBuffer = GetBackBufferDesc(device);
    *this = FromRect(0.0f, 0.0f, static_cast<float>(backBuffer.width), static_cast<float>(backBuffer.height));
}

void QuadVertices::ScaleToTarget(const gfx::Device& device, int a, int b)
{
    const gfx::SurfaceDesc backBuffer = GetBackBufferDesc(device);
    ScaleToSize(static_cast<float>(backBuffer.width), static_cast<float>(backBuffer.height), a, b);
}

void QuadVertices::ScaleToSize(float targetWidth, float targetHeight, int a, int b)
{
    for (QuadVertex& corner : vertices) {
        // Example: a = 800 and W = 1600 doubles every x. An a or b of 0 skips that axis instead of
        // dividing by zero.
        if (a > 0)
            corner.x *= targetWidth / static_cast<float>(a);
        if (b > 0)
            corner.y *= targetHeight / static_cast<float>(b);
    }
}
