// The sprite pipeline's per-frame work: one sprite array of 16383 sprites
// (the most one array holds) written into its batch, and drawn through a
// picture scene; and one 1920 x 1080 frame of a slide holding an explosion
// and a glowing sprite object (render-target hand-over, glow target, blend
// and core passes).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "objectmodel/SceneDocument.h"
#include "particles/systems/Explosion.h"
#include "particles/systems/GlowController.h"
#include "particles/systems/ParticleSystemClasses.h"
#include "particles/systems/SpriteArrayObj.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/HeadlessContext.h"
#include "render/resources/BuiltinEffects.h"
#include "render/resources/DocResManager.h"
#include "render/scene/PictureScene.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/DocumentWriter.h"

namespace {

// Each key pairs a path with a distinct id; Scene stores the pictures and effects under these keys
// and Scene::Link points a file link at the same path and id, so both sides must use the same
// constant.
const LinkKey kPicture{u"pictures\\backdrop.bmp", 1};
const LinkKey kSprite{u"pictures\\sprite.bmp", 2};
const LinkKey kNoise{u"pictures\\noise.bmp", 3};
const LinkKey kGlowEffect{u"effects\\glow.fx", 4};
const LinkKey kExplosionEffect{u"effects\\explosion.fx", 5};

// Sprites laid out on a grid, drifting a little each frame.
class GridSprites : public DS_ParticleSystemCtrl {
public:
    // Clone copies `next` too, so a clone goes on numbering from where the original stands.
    std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<GridSprites>(*this); }
    void InitSprite(SpriteParticle& sprite) override
    {
        // Sprites fill a grid of 128 per row, 15 pixels apart across and 8 down: sprite 300 goes
        // to 660, 16, and the last of 16383 to 1890, 1016, inside a 1920 x 1080 frame.
        sprite.position = {float(next % 128) * 15.0f, float(next / 128) * 8.0f, 0.0f};
        ++next;
    }
    // Moves each sprite right by animationStep on every update; nothing moves it back, so over a
    // long run the sprites drift off to the right.
    void UpdateSprite(SpriteParticle& sprite) override { sprite.position.x += animationStep; }
    std::uint32_t next = 0;
};

class GlowingSprites : public DS_GlowEffectCtrl {
public:
    std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<GlowingSprites>(*this); }
    void InitSprite(SpriteParticle& sprite) override
    {
        // Eight per row, 200 pixels apart starting at 200, 200: with 24 sprites the last, number
        // 23, sits at 1600, 600, and each is 120 x 120.
        sprite.position = {float(next % 8) * 200.0f + 200.0f, float(next / 8) * 200.0f + 200.0f, 0.0f};
        sprite.halfWidth = sprite.halfHeight = 60.0f;
        ++next;
    }
    std::uint32_t next = 0;
};

ModuleResourceBlob Stored(std::u16string name, std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob(std::move(name));
    blob.SetBytes(std::move(bytes));
    return blob;
}

// Copies the built-in effect source named `name` into a byte vector so it can be stored like a
// file.
std::vector<std::uint8_t> EffectBytes(std::string_view name)
{
    const auto bytes = FindBuiltinEffectSource(name);
    return {bytes.begin(), bytes.end()};
}

// A headless device of the frame's size with a current manager holding the
// pictures and effects, a render context, and a picture scene showing the
// backdrop over the whole target.
struct Scene {
    // On device failure the benchmark is skipped and construction stops early, leaving `device`
    // null with no scopes opened and the global sizing untouched; callers test `device` first.
    explicit Scene(benchmark::State& state, std::uint32_t width, std::uint32_t height)
    {
        std::string error;
        device = gfx::CreateHeadlessDevice(width, height, &error);
        if (!device) {
            state.SkipWithError(error.c_str());
            return;
        }
        RegisterParticleSystemClasses();
        resourceDevice = std::make_unique<ResourceDeviceScope>(device.get());
        managerScope = std::make_unique<CurrentDocResManagerScope>(&manager);
        contextScope = std::make_unique<CurrentRenderContextScope>(&context);
        // The global sizing is saved here and put back in the destructor, so later benchmarks see
        // the value it had before.
        savedSizing = g_RenderTargetSizing;
        g_RenderTargetSizing = RenderTargetSizing{1, std::int32_t(width), std::int32_t(height)};

        DocResManagerRecord record;
        // A checkerboard of 64-pixel squares: pixel 70, 10 gives 1 + 0, which is odd, so it takes
        // the first colour.
        record.textureSetRecords[kPicture] = {Stored(u"backdrop.bmp", bmp_fixture::BmpPicture(width, height, [](std::uint32_t x, std::uint32_t y) {
            return ((x / 64 + y / 64) % 2) != 0 ? 0x203040u : 0x102030u;
        }))};
        record.textureSetRecords[kSprite] = {Stored(u"sprite.bmp", bmp_fixture::BmpPicture(16, 16, [](std::uint32_t x, std::uint32_t) {
            return 0xF08020u + x;
        }))};
        record.textureSetRecords[kNoise] = {Stored(u"noise.bmp", bmp_fixture::BmpPicture(64, 64, [](std::uint32_t x, std::uint32_t y) {
            // Grey noise: the byte (x * 37 + y * 91) mod 256 is repeated into three channels;
            // pixel 1, 1 gives 128, so 0x808080.
            return ((x * 37 + y * 91) % 256) * 0x010101u;
        }))};
        record.storedResources[kGlowEffect] = {Stored(u"glow.fx", EffectBytes("generator-blend"))};
        record.storedResources[kExplosionEffect] = {Stored(u"explosion.fx", EffectBytes("explosion"))};
        // The record is written out as a document and read back from memory, so `manager` is
        // filled through ReadDocResManagerRecord rather than set directly.
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), manager);

        // The picture scene shows the backdrop stretched over a view filled to the device's whole
        // target.
        light = std::make_unique<DS_2D_Light>();
        light->BackgroundLink().StorePathAndId(kPicture.path, kPicture.id);
        light->CreateDeviceObjects();
        QuadVertices view;
        view.FillTarget(*device);
        light->ApplyView(view);
        light->OnResetDevice();
        light->SetPictureMode(PicturePosition::kStretch);
    }
    ~Scene()
    {
        // Render objects are released before the light, and both go before the member scopes, the
        // manager and the device are destroyed.
        objects.clear();
        light.reset();
        g_RenderTargetSizing = savedSizing;
    }

    static void Link(DS_FileLink3& link, const LinkKey& key) { link.StorePathAndId(key.path, key.id); }

    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<ResourceDeviceScope> resourceDevice;
    DS_DocResManager manager;
    std::unique_ptr<CurrentDocResManagerScope> managerScope;
    RenderContext context;
    std::unique_ptr<CurrentRenderContextScope> contextScope;
    RenderTargetSizing savedSizing;
    std::unique_ptr<DS_2D_Light> light;
    RenderObjectList objects;
};

// A sprite array holding the most sprites one array can, each 12 pixels; the description is local,
// so only its clone lives on in the returned object.
std::unique_ptr<DS_SpriteArrayObj> FullArray()
{
    GridSprites description;
    Scene::Link(description.spriteImage, kSprite);
    description.spriteCount.StoreValue(ParticleGeomArray::kMaxSprites);
    description.spriteSize.StoreValue(12);
    return std::make_unique<DS_SpriteArrayObj>(description.Clone());
}

void BM_SpriteArrayFill(benchmark::State& state)
{
    // A 64 x 64 target is enough because only Animate is timed here, not drawing.
    Scene scene(state, 64, 64);
    if (!scene.device)
        return;
    auto array = FullArray();
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.03f;
        array->Animate(time);
        // Makes the writes Animate did count as observed, so they are not optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * ParticleGeomArray::kMaxSprites);
}
BENCHMARK(BM_SpriteArrayFill);

void BM_SpriteArrayDraw(benchmark::State& state)
{
    Scene scene(state, 1920, 1080);
    if (!scene.device)
        return;
    auto array = FullArray();
    // Filled once before timing, so each timed round only draws the same batch and waits for it.
    array->Animate(0.03f);
    for (auto _ : state) {
        scene.light->DrawTexturedBatch(*array);
        scene.device->Present(); // waits until the draw is done
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * ParticleGeomArray::kMaxSprites);
}
BENCHMARK(BM_SpriteArrayDraw);

void BM_ExplosionAndGlowFrame1080p(benchmark::State& state)
{
    Scene scene(state, 1920, 1080);
    if (!scene.device)
        return;
    DS_ExplosionConstructor explosion;
    Scene::Link(explosion.effectLink, kExplosionEffect);
    Scene::Link(explosion.spriteImage, kSprite);
    Scene::Link(explosion.secondImage, kNoise);
    explosion.spriteSize.StoreValue(600);
    GlowingSprites glow;
    Scene::Link(glow.effectLink, kGlowEffect);
    Scene::Link(glow.spriteImage, kSprite);
    Scene::Link(glow.secondImage, kSprite);
    glow.glowColour.StoreValue(0x00FFC040);
    glow.spriteCount.StoreValue(24);
    // Each render object is moved out of its unique_ptr into the scene's list, which owns it until
    // the Scene is destroyed.
    scene.objects.push_back(DS_SafePtr<KXI_RenderObj>(explosion.CreateRenderObject().release()));
    scene.objects.push_back(DS_SafePtr<KXI_RenderObj>(glow.CreateRenderObject().release()));
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.03f;
        // Each round advances both objects to the new time, renders them over the backdrop, and
        // presents.
        for (const auto& object : scene.objects)
            object->Update(time);
        scene.light->RenderFrame(scene.objects, false);
        scene.device->Present();
    }
}
BENCHMARK(BM_ExplosionAndGlowFrame1080p);

} // namespace
