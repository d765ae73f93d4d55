// The pictures of a document decoded on worker threads (a module's as the
// document is read, the document's own when the slide that uses them is
// made resident): the textures are the same, texture for texture and byte
// for byte, as when one thread decodes them in turn (also when some or all
// of the workers cannot be started), and a document over the picture budget
// is refused with the same message.

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <stb/stb_image_write.h>
}

#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureLoaderDevice.h"
#include "platform/picture/BlockCompression.h"
#include "platform/picture/DdsReader.h"
#include "platform/picture/DecodeStop.h"
#include "platform/picture/ImageCodec.h"
#include "render/resources/PictureBudget.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/StoredPictures.h"
#include "platform/crt/ThreadPriority.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/LiveHeap.h"
#include "tests/support/NoRightToRaisePriority.h"
#include "tests/render/DocResManagerTestSupport.h"

namespace docres_test {
namespace {

// Sets the decoding threads for the guard's lifetime.
class PictureLoadThreadsGuard {
public:
    explicit PictureLoadThreadsGuard(unsigned threads) { SetPictureLoadThreads(threads); }
    ~PictureLoadThreadsGuard() { SetPictureLoadThreads(0); }
    PictureLoadThreadsGuard(const PictureLoadThreadsGuard&) = delete;
    PictureLoadThreadsGuard& operator=(const PictureLoadThreadsGuard&) = delete;
};

// Starts the first `started` picture workers as threads and refuses the rest
// as a system out of threads does, for the guard's lifetime. A release queue
// made meanwhile keeps the starter: what it counts is shared with it.
class FailingWorkerStarterGuard {
public:
    explicit FailingWorkerStarterGuard(unsigned started)
    {
        SetPictureWorkerStarterForTesting([asked = m_asked, started](std::function<void()> work) {
            if ((*asked)++ >= started)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::jthread(std::move(work));
        });
    }
    ~FailingWorkerStarterGuard() { SetPictureWorkerStarterForTesting({}); }
    FailingWorkerStarterGuard(const FailingWorkerStarterGuard&) = delete;
    FailingWorkerStarterGuard& operator=(const FailingWorkerStarterGuard&) = delete;

    unsigned Asked() const { return *m_asked; }

private:
    std::shared_ptr<std::atomic<unsigned>> m_asked = std::make_shared<std::atomic<unsigned>>(0);
};

std::uint8_t Channel(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    return static_cast<std::uint8_t>((x * (seed + 3) + y * (seed * 5 + 1) + (x * y >> 3)) & 0xFF);
}

// A PNG whose every pixel differs, with or without alpha.
std::vector<std::uint8_t> PatternPng(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed)
{
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(Channel(x + std::uint32_t(c) * 7, y, seed));
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, int(width), int(height), channels, pixels.data(), int(width) * channels);
    return out;
}

ModuleResourceBlob Stored(const char16_t* name, std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob(name);
    blob.SetBytes(std::move(bytes));
    return blob;
}

// Every kind of stored picture record: PNGs with and without alpha at sizes
// that are and are not powers of two, a BMP, a set of several pictures, a
// module picture named twice (cached once), a record whose module is
// missing (its own bytes) and another for the same module and id (cached),
// bytes that are no picture, and GUID textures.
DocResManagerRecord ManyPictures()
{
    DocResManagerRecord record;
    record.textureSetRecords[{u"a.png", 1}] = {Stored(u"a.png", PatternPng(300, 200, 4, 1))};
    record.textureSetRecords[{u"b.png", 2}] = {Stored(u"b.png", PatternPng(64, 64, 3, 2))};
    record.textureSetRecords[{u"c.bmp", 3}] = {
        Stored(u"c.bmp", BmpPicture(37, 5, [](std::uint32_t x, std::uint32_t y) { return x * 0x10203u + y * 0x30201u; }))};
    record.textureSetRecords[{u"set", 4}] = {Stored(u"s1.png", PatternPng(17, 33, 4, 3)),
                                             Stored(u"s2.png", PatternPng(129, 7, 3, 4)),
                                             Stored(u"broken.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}),
                                             Stored(u"s3.png", PatternPng(1, 1, 4, 5))};
    record.textureSetRecords[{kTestModule, kPictureId}] = {ModuleResourceBlob(kPictureId, kTestModule)};
    record.textureSetRecords[{u"again", 5}] = {ModuleResourceBlob(kPictureId, kTestModule)};
    ModuleResourceBlob missing(3, kMissingModule);
    missing.SetBytes(PatternPng(90, 45, 3, 6));
    record.textureSetRecords[{kMissingModule, 3}] = {missing};
    // The same missing module's id again with bytes of its own: the cached
    // texture serves, and its bytes are never asked for.
    ModuleResourceBlob cached(3, kMissingModule);
    cached.SetBytes(PatternPng(400, 300, 3, 9));
    record.textureSetRecords[{u"missing again", 6}] = {cached};
    for (std::uint8_t i = 0; i < 3; ++i) {
        const std::uint8_t bytes[16] = {i, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5};
        const GuidNameKey key{crt::GuidFromBytes(bytes), u"guid", 1};
        ResourceBlob texture(u"guid.png");
        texture.SetBytes(PatternPng(40u + i * 30u, 24, 4, 7u + i));
        record.guidTextures[key] = {key, texture};
    }
    return record;
}

// A texture as bytes that tell it apart: its size, format and every level.
std::vector<std::uint8_t> TextureBytes(gfx::Texture* texture)
{
    if (!texture)
        return {};
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t value : {texture->Width(), texture->Height(), static_cast<std::uint32_t>(texture->GetFormat()),
                                texture->GetLevelCount()})
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&value),
                     reinterpret_cast<const std::uint8_t*>(&value) + 4);
    for (std::uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
        const gfx::Image image = gfx::ReadSurfaceImage(texture->SurfaceLevel(level).Get());
        bytes.insert(bytes.end(), image.Bytes().begin(), image.Bytes().end());
    }
    return bytes;
}

struct LoadedSet {
    std::uint32_t width, height;
    float ratio;
    std::vector<std::uint32_t> values;
    std::vector<std::vector<std::uint8_t>> textures;
    bool operator==(const LoadedSet&) const = default;
};

struct LoadedPictures {
    std::map<LinkKey, LoadedSet> sets;
    std::map<GuidNameKey, std::vector<std::uint8_t>> guidTextures;
};

LoadedPictures Load(const DocResManagerRecord& record, unsigned threads)
{
    PictureLoadThreadsGuard guard(threads);
    const SceneDocument document = ReadDocument(record);
    DS_DocResManager& manager = ManagerOf(document);
    // One slide uses every picture and is made resident, on the workers.
    const int slide = 0;
    for (const auto& [key, set] : manager.TextureSets())
        for (const auto& texture : set.textures)
            manager.Pictures().NoteUser(texture.Get(), &slide);
    for (const auto& [key, texture] : manager.GuidTextures())
        manager.Pictures().NoteUser(texture.Get(), &slide);
    manager.Pictures().MakeResident(&slide);
    LoadedPictures loaded;
    for (const auto& [key, set] : manager.TextureSets()) {
        LoadedSet& copy = loaded.sets[key];
        copy = {set.width, set.height, set.ratio, set.values, {}};
        for (const auto& texture : set.textures)
            copy.textures.push_back(TextureBytes(texture.Get()));
    }
    for (const auto& [key, texture] : manager.GuidTextures())
        loaded.guidTextures[key] = TextureBytes(texture.Get());
    return loaded;
}

class ParallelPictureLoadTest : public DeviceTest {};

TEST_F(ParallelPictureLoadTest, WorkerThreadsMakeTheSameTexturesAsOneThread)
{
    const DocResManagerRecord record = ManyPictures();
    const LoadedPictures alone = Load(record, 1);
    // The fixture loads what it should: every set, the broken picture empty.
    ASSERT_EQ(alone.sets.size(), 8u);
    ASSERT_EQ(alone.sets.at({u"set", 4}).textures.size(), 4u);
    EXPECT_TRUE(alone.sets.at({u"set", 4}).textures[2].empty());
    EXPECT_FALSE(alone.sets.at({u"set", 4}).textures[3].empty());
    EXPECT_FALSE(alone.sets.at({kMissingModule, 3}).textures.at(0).empty());
    EXPECT_EQ(alone.sets.at({u"missing again", 6}).textures, alone.sets.at({kMissingModule, 3}).textures);
    ASSERT_EQ(alone.guidTextures.size(), 3u);

    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const LoadedPictures parallel = Load(record, threads);
        ASSERT_EQ(parallel.sets.size(), alone.sets.size());
        for (const auto& [key, set] : alone.sets)
            EXPECT_TRUE(parallel.sets.at(key) == set) << crt::ToUtf8(key.path);
        EXPECT_EQ(parallel.guidTextures, alone.guidTextures);
    }
}

// A system that gives fewer threads than asked (none, one, some): the load
// neither hangs nor fails, and makes the textures one thread makes.
TEST_F(ParallelPictureLoadTest, WorkersThatCannotStartLeaveTheSameTextures)
{
    const DocResManagerRecord record = ManyPictures();
    const LoadedPictures alone = Load(record, 1);
    constexpr unsigned kAsked = 4;
    for (unsigned started : {0u, 1u, 3u}) {
        SCOPED_TRACE(started);
        FailingWorkerStarterGuard starter(started);
        const LoadedPictures loaded = Load(record, kAsked);
        // The refused start was asked for: the load did meet the failure.
        EXPECT_GT(starter.Asked(), started);
        ASSERT_EQ(loaded.sets.size(), alone.sets.size());
        for (const auto& [key, set] : alone.sets)
            EXPECT_TRUE(loaded.sets.at(key) == set) << crt::ToUtf8(key.path);
        EXPECT_EQ(loaded.guidTextures, alone.guidTextures);
    }
}

TEST_F(ParallelPictureLoadTest, TheBudgetRefusesTheSamePictureWithWorkers)
{
    const DocResManagerRecord record = ManyPictures();
    const auto refusal = [&](unsigned threads) {
        PictureLoadThreadsGuard guard(threads);
        try {
            ReadDocument(record);
        } catch (const DS_Error& error) {
            return std::string(error.what());
        }
        return std::string("read");
    };
    // Budgets that stop within the texture sets, and within the GUID textures.
    for (std::uint64_t budget : {std::uint64_t(100000), std::uint64_t(500000), std::uint64_t(765000)}) {
        SCOPED_TRACE(budget);
        SetDocumentPictureBudgetForTesting(budget);
        const std::string alone = refusal(1);
        EXPECT_NE(alone, "read");
        EXPECT_EQ(refusal(4), alone);
    }
    SetDocumentPictureBudgetForTesting(0);
}

// Taking prepared pictures: in order, skipping some, and bytes not listed.
TEST(PreparedPicturesTest, TakesListedPicturesAndPassesOverTheRest)
{
    const std::vector<std::vector<std::uint8_t>> files = {PatternPng(10, 10, 4, 1), PatternPng(20, 5, 3, 2),
                                                          PatternPng(3, 9, 4, 3), PatternPng(8, 8, 3, 4)};
    // The files outlive the prepared pictures, whose workers are joined.
    std::vector<crt::SharedBytes> listed;
    for (const std::vector<std::uint8_t>& file : files)
        listed.push_back(crt::SharedBytes::Lasting(file));
    const std::vector<std::uint8_t> other = PatternPng(4, 4, 4, 5);
    PreparedPictures prepared(listed, StandardTextureOptions(), 2);

    const auto widthOf = [&](std::span<const std::uint8_t> bytes) -> std::uint32_t {
        auto taken = prepared.Take(bytes);
        if (!taken)
            return 0;
        return taken->image ? taken->image->info.width : 1;
    };
    EXPECT_EQ(widthOf(files[0]), 10u);
    EXPECT_EQ(widthOf(other), 0u);    // not listed: the loader decodes it
    EXPECT_EQ(widthOf(files[2]), 3u); // passes over the second
    EXPECT_EQ(widthOf(files[1]), 0u); // passed over: no longer held
    EXPECT_EQ(widthOf(files[0]), 0u); // taken once
    EXPECT_EQ(widthOf(files[3]), 8u);
}

// Workers asked for decoded block levels hand a block-compressed picture's
// levels over as stored and decoded, as a texture decodes them; a picture of
// another format, or workers not asked, hand over no decoded levels.
TEST(PreparedPicturesTest, BlockLevelsAreDecodedWhereAsked)
{
    gfx::Image blocks = gfx::Image::ForOverwrite(32, 16, gfx::Format::DXT5);
    for (std::size_t i = 0; i < blocks.Bytes().size(); ++i)
        blocks.Bytes()[i] = std::uint8_t(i * 29 + 3);
    const std::vector<std::uint8_t> dds = gfx::WriteDds({blocks});
    const std::vector<std::uint8_t> png = PatternPng(32, 16, 4, 1);
    gfx::TextureLoadOptions options = StandardTextureOptions();
    options.mipLevels = 3;
    using Blocks = PreparedPictures::BlockLevels;
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        Blocks blocks;
        bool decoded;
    };
    const Case cases[] = {
        {"DXT5 decoded", dds, Blocks::AlsoDecoded, true},
        {"DXT5 as stored", dds, Blocks::AsStored, false},
        {"PNG", png, Blocks::AlsoDecoded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedPictures prepared({crt::SharedBytes::Lasting(c.bytes)}, options, 1, c.blocks);
        const auto taken = prepared.Take(c.bytes);
        ASSERT_TRUE(taken && taken->image);
        const std::vector<gfx::Image>& levels = taken->image->levels;
        ASSERT_EQ(levels.size(), 3u);
        if (!c.decoded) {
            EXPECT_TRUE(taken->decodedLevels.empty());
            continue;
        }
        ASSERT_EQ(taken->decodedLevels.size(), levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const gfx::Image& pixels = taken->decodedLevels[i];
            std::vector<std::uint8_t> expected(std::size_t(levels[i].Width()) * levels[i].Height() * 4);
            ASSERT_TRUE(gfx::DecodeBlockCompressed(levels[i].PixelFormat(), levels[i].Bytes().data(), levels[i].Width(),
                                                   levels[i].Height(), expected.data()));
            EXPECT_EQ(pixels.PixelFormat(), gfx::Format::A8R8G8B8);
            EXPECT_TRUE(std::ranges::equal(pixels.Bytes(), expected)) << "level " << i;
        }
    }
}

// ---------------------------------------------------------------- pictures that follow the slide

// Uploads what loads ahead, `budget` a step, until all of it is resident.
testing::AssertionResult LoadAheadUntilDone(StoredPictures& pictures, std::chrono::microseconds budget)
{
    return testsupport::WaitUntil([&] { return pictures.LoadAhead(budget); },
                                  "every picture loading ahead to be resident");
}

// Three "slides" (any identities serve) and the pictures each uses, one of
// them shared by the first two and one used outside any slide.
class StoredPicturesTest : public DeviceTest {
protected:
    // Workers let go end by themselves: none may reach the next test's hook.
    void TearDown() override
    {
        EXPECT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the picture workers to end"));
        DeviceTest::TearDown();
    }

    static constexpr int kSlides[3] = {0, 1, 2};
    static const void* Slide(int i) { return &kSlides[i]; }

    struct Show {
        SceneDocument document;
        DS_DocResManager* manager = nullptr;
        std::vector<gfx::Texture*> textures; // in the order Pictures() lists them
    };

    // Pictures 0..4: 0 slide 0, 1 slides 0 and 1, 2 slide 1, 3 slide 2, 4 no slide.
    static DocResManagerRecord Record(std::vector<std::uint8_t> slide2Picture)
    {
        DocResManagerRecord record;
        record.textureSetRecords[{u"p0", 1}] = {Stored(u"p0.png", PatternPng(300, 200, 4, 1))};
        record.textureSetRecords[{u"p1", 2}] = {Stored(u"p1.png", PatternPng(64, 64, 3, 2))};
        record.textureSetRecords[{u"p2", 3}] = {Stored(u"p2.png", PatternPng(130, 70, 3, 3))};
        record.textureSetRecords[{u"p3", 4}] = {Stored(u"p3.png", std::move(slide2Picture))};
        record.textureSetRecords[{u"p4", 5}] = {Stored(u"p4.png", PatternPng(20, 10, 4, 5))};
        return record;
    }

    // The pictures of `record` handed to `users` (those of Record's by default).
    Show Open(const DocResManagerRecord& record,
              const std::vector<std::vector<const void*>>& users = {
                  {Slide(0)}, {Slide(0), Slide(1)}, {Slide(1)}, {Slide(2)}, {nullptr}})
    {
        Show show{ReadDocument(record), nullptr, {}};
        show.manager = &ManagerOf(show.document);
        int i = 0;
        for (const auto& [key, set] : show.manager->TextureSets()) {
            show.textures.push_back(set.textures.at(0).Get());
            for (const void* user : users.at(std::size_t(i))) {
                const LosableOwnerScope owner(user);
                show.manager->GetTexture(DS_FileLink3(key));
            }
            ++i;
        }
        return show;
    }

    // Opens `record` into `show` and makes slide 0 resident, decoding its
    // pictures on this thread (one picture thread) and handing their images
    // to the release queue. Without `releaseThread` the queue is refused its
    // thread, as a process at its thread limit is; workers start afterwards.
    void OpenWithReleaseThreadOrNot(std::optional<Show>& show, const DocResManagerRecord& record,
                                    bool releaseThread)
    {
        std::optional<FailingWorkerStarterGuard> refused;
        if (!releaseThread)
            refused.emplace(0);
        show.emplace(Open(record));
        show->manager->Pictures().MakeResident(Slide(0));
        if (refused) {
            ASSERT_GT(refused->Asked(), 0u) << "the release queue never asked for its thread";
        }
    }

    static std::vector<bool> Resident(const Show& show)
    {
        std::vector<bool> resident;
        for (gfx::Texture* texture : show.textures)
            resident.push_back(texture->HasStorage());
        return resident;
    }
};

// Read, nothing is decoded or uploaded, yet every texture has the size and
// format a full load gives it. A slide made resident holds its own pictures
// and those of no slide; a switch keeps the current and the next slide's and
// gives the others' storage back; their textures, filled again, hold the
// same bytes. A lock of a picture without storage decodes it for the read.
TEST_F(StoredPicturesTest, PicturesAreResidentForTheirSlides)
{
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    const LoadedPictures full = Load(record, 1);
    const std::uint64_t storagesBefore = device->TextureStoragesMade();
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    EXPECT_EQ(device->TextureStoragesMade(), storagesBefore);
    EXPECT_EQ(pictures.DecodeCount(), 0u);
    ASSERT_EQ(show.textures.size(), 5u);
    for (const auto& [key, set] : show.manager->TextureSets()) {
        const LoadedSet& loaded = full.sets.at(key);
        EXPECT_EQ(set.width, loaded.width);
        EXPECT_EQ(set.height, loaded.height);
        // Size, format and levels lead the bytes of a loaded texture.
        const gfx::Texture& texture = *set.textures[0];
        const std::uint32_t head[4] = {texture.Width(), texture.Height(),
                                       static_cast<std::uint32_t>(texture.GetFormat()), texture.GetLevelCount()};
        EXPECT_EQ(std::memcmp(head, loaded.textures[0].data(), sizeof head), 0) << crt::ToUtf8(key.path);
    }

    pictures.MakeResident(Slide(0));
    EXPECT_EQ(Resident(show), (std::vector<bool>{true, true, false, false, true}));
    pictures.BeginLoadingAhead(Slide(1));
    ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(1)));
    EXPECT_EQ(Resident(show), (std::vector<bool>{true, true, true, false, true}));
    // Slide 1 on screen, slide 2 next: slide 0's own picture goes.
    pictures.KeepResidentOnly(Slide(1), Slide(2));
    EXPECT_EQ(Resident(show), (std::vector<bool>{false, true, true, false, true}));
    EXPECT_EQ(pictures.DecodeCount(), 4u);

    // A lock decodes a picture without storage; every texture then holds
    // what a full load makes.
    int i = 0;
    for (const auto& [key, set] : show.manager->TextureSets())
        EXPECT_EQ(TextureBytes(show.textures[std::size_t(i++)]), full.sets.at(key).textures[0]) << crt::ToUtf8(key.path);
    EXPECT_EQ(pictures.DecodeCount(), 6u);
}

// Every upload between frames makes progress, however small its budget and
// however late the drawing thread comes to its first slice: with a budget
// spent before it begins, each call still uploads a slice, and the slide
// ahead becomes resident, holding what a full load makes.
TEST_F(StoredPicturesTest, EveryUploadBetweenFramesMakesProgress)
{
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    const LoadedPictures full = Load(record, 1);
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    pictures.BeginLoadingAhead(Slide(1));
    ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(0)));
    EXPECT_EQ(Resident(show), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(TextureBytes(show.textures[2]), full.sets.at({u"p2", 3}).textures[0]);
}

// A switch that comes before the next slide's pictures are ready finishes
// them then, each decoded once, with the pictures the workers had begun.
TEST_F(StoredPicturesTest, ASwitchBeforeTheNextSlideIsReadyFinishesIt)
{
    PictureLoadThreadsGuard threads(4);
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    const std::uint64_t decoded = pictures.DecodeCount();
    pictures.BeginLoadingAhead(Slide(1));
    pictures.LoadAhead(std::chrono::microseconds(0));
    pictures.MakeResident(Slide(1));
    EXPECT_EQ(Resident(show), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(pictures.DecodeCount(), decoded + 1);
    EXPECT_TRUE(pictures.LoadAhead(std::chrono::microseconds(0)));
}

// A read of a picture whose slide is still to come (an object copying it
// while it is set up) decodes it for the read alone: the texture stays
// without storage and reads the same once its slide comes. A damaged one
// reads as transparent black and is decoded once, the read and the fill
// together.
TEST_F(StoredPicturesTest, AReadOfAPictureStillToComeLeavesItWithoutStorage)
{
    std::vector<std::uint8_t> damaged = PatternPng(40, 40, 4, 4);
    damaged.resize(damaged.size() * 2 / 3);
    const DocResManagerRecord record = Record(damaged);
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    const auto readLevelZero = [](gfx::Texture* texture) { return gfx::ReadSurfaceImage(texture->SurfaceLevel(0).Get()); };

    gfx::Texture* later = show.textures[2];
    std::uint64_t decoded = pictures.DecodeCount();
    const gfx::Image early = readLevelZero(later);
    ASSERT_FALSE(early.Empty());
    EXPECT_FALSE(later->HasStorage());
    EXPECT_EQ(pictures.DecodeCount(), decoded + 1);
    pictures.MakeResident(Slide(1));
    EXPECT_TRUE(later->HasStorage());
    const gfx::Image resident = readLevelZero(later);
    EXPECT_TRUE(std::ranges::equal(early.Bytes(), resident.Bytes()));

    gfx::Texture* broken = show.textures[3];
    decoded = pictures.DecodeCount();
    const gfx::Image blank = readLevelZero(broken);
    EXPECT_TRUE(broken->ContentsFailed());
    EXPECT_TRUE(std::ranges::all_of(blank.Bytes(), [](std::uint8_t byte) { return byte == 0; }));
    pictures.MakeResident(Slide(2));
    EXPECT_EQ(pictures.DecodeCount(), decoded + 1);
}

// Photos of one size, one a slide: the storage the left slide gives back at
// a switch is what the picture loaded ahead for the slide after the entered
// one is written into, so no storage is made for it, and it holds what a
// full load makes. A picture of another size gets storage of its own.
TEST_F(StoredPicturesTest, ASwitchHandsTheLeftSlidesStorageToThePictureLoadedAhead)
{
    DocResManagerRecord record;
    for (std::uint32_t i = 0; i < 3; ++i)
        record.textureSetRecords[{u"photo" + std::u16string(1, char16_t(u'0' + i)), i + 1}] = {
            Stored(u"photo.png", PatternPng(i < 2 ? 200 : 90, 100, 3, i + 1))};
    const LoadedPictures full = Load(record, 1);
    SceneDocument document = ReadDocument(record);
    DS_DocResManager& manager = ManagerOf(document);
    std::vector<gfx::Texture*> textures;
    int i = 0;
    for (const auto& [key, set] : manager.TextureSets()) {
        textures.push_back(set.textures.at(0).Get());
        const LosableOwnerScope owner(Slide(i++));
        manager.GetTexture(DS_FileLink3(key));
    }
    // photo0 and photo1 are 256 x 128 textures, photo2 128 x 128.
    StoredPictures& pictures = manager.Pictures();
    const auto loadAhead = [&](int slide) {
        pictures.BeginLoadingAhead(Slide(slide));
        ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
    };
    pictures.MakeResident(Slide(0));
    loadAhead(1);
    const std::uint64_t storages = device->TextureStoragesMade();
    // Slide 1 entered: slide 0's storage goes to the next slide's picture
    // when it has its size. Slide 2's has not, then slide 0's has again.
    pictures.KeepResidentOnly(Slide(1), nullptr);
    loadAhead(2);
    EXPECT_EQ(device->TextureStoragesMade(), storages + 1);
    pictures.KeepResidentOnly(Slide(2), nullptr);
    loadAhead(0);
    EXPECT_EQ(device->TextureStoragesMade(), storages + 1);
    EXPECT_EQ((std::vector<bool>{textures[0]->HasStorage(), textures[1]->HasStorage(), textures[2]->HasStorage()}),
              (std::vector<bool>{true, false, true}));
    i = 0;
    for (const auto& [key, set] : manager.TextureSets()) {
        SCOPED_TRACE(crt::ToUtf8(key.path));
        EXPECT_EQ(TextureBytes(textures[std::size_t(i++)]), full.sets.at(key).textures[0]);
    }
}

// A picture locked when its slide is left keeps its storage, so the lock's
// pixels stay valid; a later switch gives it back once it is unlocked.
TEST_F(StoredPicturesTest, ALockedPictureKeepsItsStorageUntilUnlocked)
{
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    gfx::Texture* first = show.textures[0];
    gfx::LockedRect locked;
    ASSERT_EQ(first->LockRect(0, &locked, nullptr, gfx::Lock::ReadOnly), gfx::kOk);
    const auto pixels = [&] {
        const auto* bytes = static_cast<const std::uint8_t*>(locked.bits);
        return std::vector<std::uint8_t>(bytes, bytes + std::size_t(locked.pitch) * first->Height());
    };
    const std::vector<std::uint8_t> before = pixels();
    pictures.KeepResidentOnly(Slide(1), Slide(2));
    EXPECT_TRUE(first->HasStorage());
    EXPECT_EQ(pixels(), before);
    first->UnlockRect(0);
    pictures.KeepResidentOnly(Slide(1), Slide(2));
    EXPECT_FALSE(first->HasStorage());
}

// A picture whose header is fine but whose data is damaged: its slide is
// made resident all the same, the texture is failed and the device samples
// transparent black in its place, the other pictures are whole.
TEST_F(StoredPicturesTest, ADamagedPictureSamplesAsTransparentBlack)
{
    std::vector<std::uint8_t> damaged = PatternPng(40, 40, 4, 4);
    damaged.resize(damaged.size() * 2 / 3);
    ASSERT_TRUE(gfx::ReadPictureInfo(damaged).has_value());
    const DocResManagerRecord record = Record(damaged);
    Show show = Open(record);
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(2));
    gfx::Texture* broken = show.textures[3];
    EXPECT_TRUE(broken->ContentsFailed());
    EXPECT_FALSE(show.textures[4]->ContentsFailed());
    EXPECT_TRUE(show.textures[4]->HasStorage());
    ASSERT_EQ(device->SetTexture(0, broken), gfx::kOk);
    gfx::Texture* bound = nullptr;
    device->GetTexture(0, &bound);
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(bound, broken);
    gfx::LockedRect locked;
    ASSERT_EQ(bound->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.bits), 0u);
    bound->UnlockRect(0);
    bound->Release();
    ASSERT_EQ(device->SetTexture(0, show.textures[4]), gfx::kOk);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, show.textures[4]);
    if (bound)
        bound->Release();
    device->SetTexture(0, nullptr);
}

// A DDS of one level of zeros in `format`, its header's caps2 (a cube map's
// or a volume's flag) given.
std::vector<std::uint8_t> ZeroDds(std::uint32_t side, gfx::Format format, std::uint32_t caps2 = 0)
{
    std::vector<std::uint8_t> bytes = gfx::WriteDds({gfx::Image(side, side, format)});
    constexpr std::size_t kCaps2At = 4 + 108;
    std::uint32_t caps = 0;
    std::memcpy(&caps, bytes.data() + kCaps2At, 4);
    caps |= caps2;
    std::memcpy(bytes.data() + kCaps2At, &caps, 4);
    return bytes;
}

// Every format a stored picture may have counts what its texture holds with
// its pixels, the same from its header at load, for its slide, loading
// ahead and resident: its GL storage (block-compressed levels are stored
// decoded, 4 bytes a pixel) and the compressed or signed copy it keeps in
// memory. A cube map or a volume, never made into a texture, counts nothing.
TEST_F(StoredPicturesTest, EveryFormatCountsWhatItsTextureHolds)
{
    constexpr std::uint64_t kPixels = 64 * 64;
    constexpr std::uint32_t kCubeMap = 0x200, kVolume = 0x200000;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t held;
    };
    const Case cases[] = {
        {"PNG", PatternPng(64, 64, 4, 1), kPixels * 4},
        {"DXT1", ZeroDds(64, gfx::Format::DXT1), kPixels * 4 + kPixels / 2},
        {"DXT5", ZeroDds(64, gfx::Format::DXT5), kPixels * 4 + kPixels},
        {"V8U8", ZeroDds(64, gfx::Format::V8U8), kPixels * 2 + kPixels * 2},
        {"V16U16", ZeroDds(64, gfx::Format::V16U16), kPixels * 4 + kPixels * 4},
        {"A8", ZeroDds(64, gfx::Format::A8), kPixels},
        {"cube map", ZeroDds(64, gfx::Format::A8R8G8B8, kCubeMap), 0},
        {"volume", ZeroDds(64, gfx::Format::A8R8G8B8, kVolume), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoredPictureTextureBytes(c.bytes), c.held);
        DocResManagerRecord record;
        record.textureSetRecords[{u"p", 1}] = {Stored(u"p.dds", c.bytes)};
        SceneDocument document = ReadDocument(record);
        DS_DocResManager& manager = ManagerOf(document);
        gfx::Texture* texture = nullptr;
        {
            const LosableOwnerScope owner(Slide(0));
            texture = manager.GetTexture(DS_FileLink3(LinkKey{u"p", 1})).GetFirst().texture.Get();
        }
        ASSERT_EQ(texture != nullptr, c.held != 0);
        StoredPictures& pictures = manager.Pictures();
        EXPECT_EQ(pictures.BytesUsedBy(Slide(0)), c.held);
        EXPECT_EQ(pictures.MissingBytesFor(Slide(0)), c.held);
        pictures.BeginLoadingAhead(Slide(0));
        ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
        EXPECT_EQ(pictures.ResidentBytes(), c.held);
        EXPECT_EQ(pictures.MissingBytesFor(Slide(0)), 0u);
        if (texture) {
            EXPECT_EQ(texture->StorageBytes() + texture->MemoryCopyBytes(), c.held);
        }
    }
}

// Once play has begun, a picture a slide first takes is held to the budget
// before it is made resident: one that fits joins the slide's pictures and
// fills at its first use; one that does not samples as a missing picture,
// gets no storage, is not counted for the slide and is reported once,
// however often it is taken; the slide that uses it makes it resident when
// it comes.
TEST_F(StoredPicturesTest, APictureFirstTakenDuringPlayIsHeldToTheBudget)
{
    Show show = Open(Record(PatternPng(40, 40, 4, 4)));
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    gfx::Texture* small = show.textures[3]; // slide 2's, 64 x 64
    gfx::Texture* large = show.textures[2]; // slide 1's, 256 x 128
    const std::uint64_t resident = pictures.ResidentBytes();
    pictures.CheckFirstUsesAgainst(resident + small->HeldBytes() + large->HeldBytes() / 2);
    const auto takeAndDraw = [&](gfx::Texture* texture, LinkKey key) {
        const LosableOwnerScope owner(Slide(0));
        show.manager->GetTexture(DS_FileLink3(key));
        EXPECT_EQ(device->SetTexture(0, texture), gfx::kOk);
        gfx::Texture* bound = nullptr;
        device->GetTexture(0, &bound);
        const bool drawn = bound == texture;
        if (bound)
            bound->Release();
        device->SetTexture(0, nullptr);
        return drawn;
    };

    EXPECT_TRUE(takeAndDraw(small, {u"p3", 4}));
    EXPECT_TRUE(small->HasStorage());
    const std::uint64_t slideBytes = pictures.BytesUsedBy(Slide(0));
    EXPECT_EQ(slideBytes, resident + small->HeldBytes());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(takeAndDraw(large, {u"p2", 3}));
    EXPECT_FALSE(takeAndDraw(large, {u"p2", 3}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(large->HasStorage());
    EXPECT_EQ(pictures.BytesUsedBy(Slide(0)), slideBytes);
    EXPECT_EQ(pictures.ResidentBytes(), slideBytes);
    const std::string reported = "first taken during play is not shown";
    const std::size_t first = log.find(reported);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(reported, first + 1), std::string::npos) << "reported more than once:\n" << log;

    pictures.KeepResidentOnly(Slide(1), nullptr);
    pictures.MakeResident(Slide(1));
    EXPECT_TRUE(large->HasStorage());
    EXPECT_FALSE(large->ContentsFailed());
}

// A progressive JPEG whose second scan asks for coefficients in an
// impossible order: its headers up to the first scan (all that is read at
// load) are whole, while the decoder stops with an error of its own, which
// no leniency towards damaged data turns into a warning.
std::vector<std::uint8_t> JpegWithAnImpossibleSecondScan(std::uint32_t seed)
{
    std::vector<std::uint8_t> jpeg = jpeg_writer::WriteJpeg(
        jpeg_writer::JpegKind::Progressive, 96, 64, [seed](std::uint32_t x, std::uint32_t y) {
            return std::uint32_t(Channel(x, y, seed)) * 0x010101u;
        });
    int scans = 0;
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA || ++scans < 2)
            continue;
        const std::size_t components = jpeg[i + 4];
        const std::size_t spectral = i + 5 + 2 * components; // Ss, then Se
        if (spectral + 1 >= jpeg.size())
            break;
        jpeg[spectral] = 63;
        jpeg[spectral + 1] = 1;
        return jpeg;
    }
    return {};
}

// The reasons the stored pictures logged as failed, in order.
std::vector<std::string> LoggedPictureFailures(const std::string& log)
{
    static const std::string kPrefix = "orvanta: a stored picture cannot be shown: ";
    std::vector<std::string> reasons;
    for (std::size_t at = log.find(kPrefix); at != std::string::npos; at = log.find(kPrefix, at + 1)) {
        const std::size_t begin = at + kPrefix.size();
        reasons.push_back(log.substr(begin, log.find('\n', begin) - begin));
    }
    return reasons;
}

// A damaged JPEG on the slide made resident and another on the slide loaded
// ahead: each is decoded once, with one worker or several, and each logs
// the decoder's own reason once.
TEST_F(StoredPicturesTest, ADamagedPictureIsDecodedOnceAndLogsItsDecodersReason)
{
    const std::vector<std::uint8_t> damaged = JpegWithAnImpossibleSecondScan(1);
    ASSERT_TRUE(gfx::ReadPictureInfo(damaged).has_value());
    std::string decoderReason;
    ASSERT_FALSE(gfx::PrepareTextureImage(damaged, StandardTextureOptions(), decoderReason).has_value());
    ASSERT_NE(decoderReason.find("JPEG"), std::string::npos) << decoderReason;

    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE("picture threads " + std::to_string(threads));
        PictureLoadThreadsGuard guard(threads);
        DocResManagerRecord record;
        record.textureSetRecords[{u"damaged0", 1}] = {Stored(u"damaged0.jpg", damaged)};
        record.textureSetRecords[{u"damaged1", 2}] = {Stored(u"damaged1.jpg", JpegWithAnImpossibleSecondScan(2))};
        SceneDocument document = ReadDocument(record);
        DS_DocResManager& manager = ManagerOf(document);
        std::vector<gfx::Texture*> textures;
        int slide = 0;
        for (const auto& [key, set] : manager.TextureSets()) {
            ASSERT_FALSE(set.textures.empty());
            textures.push_back(set.textures.at(0).Get());
            const LosableOwnerScope owner(Slide(slide++));
            manager.GetTexture(DS_FileLink3(key));
        }
        ASSERT_EQ(textures.size(), 2u);
        StoredPictures& pictures = manager.Pictures();

        testing::internal::CaptureStderr();
        pictures.MakeResident(Slide(0));
        const std::uint64_t decodedForSlide0 = pictures.DecodeCount();
        pictures.BeginLoadingAhead(Slide(1));
        ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
        const std::uint64_t decodedForSlide1 = pictures.DecodeCount() - decodedForSlide0;
        pictures.MakeResident(Slide(1));
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_EQ(decodedForSlide0, 1u);
        EXPECT_EQ(decodedForSlide1, 1u);
        EXPECT_EQ(pictures.DecodeCount(), 2u);
        EXPECT_TRUE(textures[0]->ContentsFailed());
        EXPECT_TRUE(textures[1]->ContentsFailed());
        EXPECT_EQ(LoggedPictureFailures(log), (std::vector<std::string>{decoderReason, decoderReason})) << log;
    }
}

// Puts back what a case broke (a hook, a starter), however the case ends.
struct PutBack {
    std::function<void()> undo;
    ~PutBack() { undo(); }
};

// The first slide's pictures loading ahead end, each in one way or another,
// whatever becomes of one of them: one its worker gives up (memory ran out
// there, or the workers are gone) is decoded on the uploading thread once
// and is whole; one that is damaged or whose texture can get no storage is
// failed, drawn as missing, and reported once. Nothing is decoded or
// reported again afterwards, loading ahead or at the slide's start.
TEST_F(StoredPicturesTest, APictureLoadingAheadEndsWhateverBecomesOfIt)
{
    const std::vector<std::uint8_t> whole = PatternPng(48, 40, 3, 1);
    const std::vector<std::uint8_t> damaged = JpegWithAnImpossibleSecondScan(1);
    std::string decoderReason;
    ASSERT_FALSE(gfx::PrepareTextureImage(damaged, StandardTextureOptions(), decoderReason).has_value());
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& picture;
        // Breaks the case's picture, whose texture is given; undone by what it returns.
        std::function<std::function<void()>(const gfx::Texture& texture)> breakIt;
        std::optional<std::string> reported; // nothing: the picture is whole
    };
    const Case cases[] = {
        {"memory runs out on its worker", whole,
         [&](const gfx::Texture&) -> std::function<void()> {
             SetPictureWorkerHookForTesting([&](std::span<const std::uint8_t> bytes) {
                 if (std::ranges::equal(bytes, whole))
                     throw std::bad_alloc();
             });
             return [] { SetPictureWorkerHookForTesting({}); };
         },
         std::nullopt},
        {"its workers are gone", whole,
         [](const gfx::Texture&) -> std::function<void()> {
             // The thread ends at once: the work handed to it never runs.
             SetPictureWorkerStarterForTesting([](std::function<void()>) { return std::jthread([] {}); });
             return [] { SetPictureWorkerStarterForTesting({}); };
         },
         std::nullopt},
        {"its data is damaged", damaged, [](const gfx::Texture&) { return [] {}; }, decoderReason},
        {"its storage is refused", whole,
         [](const gfx::Texture& texture) -> std::function<void()> {
             const gfx::RenderTargetKey key{texture.Width(), texture.Height(), texture.GetLevelCount(),
                                            texture.GetFormat()};
             gfx::SetTextureStorageRefusalForTesting([key](const gfx::RenderTargetKey& made) { return made == key; });
             return [] { gfx::SetTextureStorageRefusalForTesting({}); };
         },
         "its texture took none of its rows (no storage, or no memory for its copy)"},
    };
    PictureLoadThreadsGuard threads(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "earlier workers to end"));
        DocResManagerRecord record;
        record.textureSetRecords[{u"q0", 1}] = {Stored(u"broken", c.picture)};
        record.textureSetRecords[{u"q1", 2}] = {Stored(u"whole.png", PatternPng(20, 10, 4, 2))};
        Show show = Open(record, {{Slide(0)}, {Slide(0)}});
        StoredPictures& pictures = show.manager->Pictures();
        gfx::Texture* broken = show.textures[0];
        gfx::Texture* other = show.textures[1];
        const PutBack putBack{c.breakIt(*broken)};

        testing::internal::CaptureStderr();
        pictures.BeginLoadingAhead(Slide(0), StoredPictures::AheadOf::FirstSlide);
        const bool ended = LoadAheadUntilDone(pictures, std::chrono::microseconds(100));
        pictures.MakeResident(Slide(0));
        EXPECT_TRUE(pictures.LoadAhead(std::chrono::microseconds(100)));
        const std::string log = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(ended) << "loading ahead waited on for a picture that never comes";
        if (!ended)
            continue;
        EXPECT_EQ(pictures.DecodeCount(), 2u) << "a picture was decoded more than once";
        EXPECT_TRUE(other->HasStorage());
        EXPECT_EQ(broken->ContentsFailed(), c.reported.has_value());
        EXPECT_EQ(LoggedPictureFailures(log),
                  c.reported ? std::vector<std::string>{*c.reported} : std::vector<std::string>{})
            << log;
        if (!c.reported) {
            EXPECT_TRUE(broken->HasStorage());
            EXPECT_EQ(TextureBytes(broken), TextureBytes(LoadTextureFromMemory(whole).texture.Get()));
        }
    }
}

// ---------------------------------------------------------------- waiting for a worker behind the drawing thread

// Holds each picture worker at the picture it is about to prepare until the
// test lets it go, and tells which thread each arrival is.
class HeldWorkers {
public:
    HeldWorkers()
    {
        SetPictureWorkerHookForTesting([state = m_state](std::span<const std::uint8_t>) {
            std::unique_lock lock(state->mutex);
            const std::size_t arrival = state->threads.size();
            state->threads.push_back(crt::ThisThreadId());
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->letGo > arrival; });
        });
    }
    ~HeldWorkers()
    {
        LetAllGo();
        SetPictureWorkerHookForTesting({});
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    // The thread of arrival `n` (0 the first) once it has come; nothing when
    // it does not come within `limit`.
    std::optional<crt::ThreadId> WaitForArrival(std::size_t n,
                                                std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_state->mutex);
        if (!m_state->changed.wait_for(lock, limit, [&] { return m_state->threads.size() > n; }))
            return std::nullopt;
        return m_state->threads[n];
    }
    // Lets the first `count` arrivals go on.
    void LetGo(std::size_t count)
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->letGo = std::max(m_state->letGo, count);
        }
        m_state->changed.notify_all();
    }
    void LetAllGo() { LetGo(std::numeric_limits<std::size_t>::max()); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<crt::ThreadId> threads;
        std::size_t letGo = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Lets the held workers go if `what` has not ended within a few seconds, so
// that a test of a wait that should not happen fails instead of hanging.
class WaitLimit {
public:
    WaitLimit(HeldWorkers& held) : m_thread([this, &held] {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_ended; })) {
            m_exceeded = true;
            held.LetAllGo();
        }
    })
    {
    }
    // Whether it had to let the workers go.
    bool End()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        m_thread.join();
        return m_exceeded;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    bool m_exceeded = false;
    std::thread m_thread;
};

int NicenessOfThisThread()
{
    return crt::NicenessOf(crt::ThisThreadId()).value_or(0);
}

int BehindTheDrawingThread()
{
    return std::min(NicenessOfThisThread() + crt::kBackgroundNiceness, 19);
}

// Waits for `thread` to run at `niceness`; its niceness then, or when a
// long wait is over.
std::optional<int> WaitForNiceness(crt::ThreadId thread, int niceness)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<int> now = crt::NicenessOf(thread);
    while (now != niceness && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = crt::NicenessOf(thread);
    }
    return now;
}

// Whether this process may raise a thread's priority back (root, or an
// RLIMIT_NICE that allows it).
bool MayRaisePriority()
{
    bool raised = false;
    std::thread([&] {
        if (const auto lowered = crt::RunThisThreadInBackground())
            raised = crt::BringToForeground(*lowered);
    }).join();
    return raised;
}

// Hands `texture` to slide `user` through its link and binds it, as a draw
// does: its storage is made and filled then.
void TakeAndDraw(gfx::Device& device, DS_DocResManager& manager, LinkKey key, const void* user)
{
    const LosableOwnerScope owner(user);
    const TextureSetEntry& set = manager.GetTexture(DS_FileLink3(key));
    ASSERT_FALSE(set.textures.empty());
    ASSERT_EQ(device.SetTexture(0, set.textures[0].Get()), gfx::kOk);
    device.SetTexture(0, nullptr);
}

// The slide on screen first draws a picture a worker is still preparing
// ahead of the next slide: while the frame waits for it, that worker runs at
// the drawing thread's priority, no longer behind it; the next picture, which
// nothing waits for, it prepares behind it again.
TEST_F(StoredPicturesTest, AWorkerWaitedForRunsNoLongerBehindTheDrawingThread)
{
    if (!MayRaisePriority())
        GTEST_SKIP() << "this user may not raise a thread's priority: the next case covers it";
    PictureLoadThreadsGuard threads(1);
    DocResManagerRecord record;
    record.textureSetRecords[{u"q0", 1}] = {Stored(u"shown.png", PatternPng(32, 32, 3, 1))};
    record.textureSetRecords[{u"q1", 2}] = {Stored(u"next1.png", PatternPng(40, 20, 3, 2))};
    record.textureSetRecords[{u"q2", 3}] = {Stored(u"next2.png", PatternPng(20, 40, 3, 3))};
    // In key order: q0 is slide 0's, q1 and q2 slide 1's.
    Show show = Open(record, {{Slide(0)}, {Slide(1)}, {Slide(1)}});
    StoredPictures& pictures = show.manager->Pictures();
    pictures.MakeResident(Slide(0));
    const int drawing = NicenessOfThisThread();
    HeldWorkers held;
    pictures.BeginLoadingAhead(Slide(1));
    const std::optional<crt::ThreadId> worker = held.WaitForArrival(0);
    ASSERT_TRUE(worker);
    EXPECT_EQ(crt::NicenessOf(*worker), BehindTheDrawingThread());

    std::optional<int> whileWaitedFor;
    std::thread watcher([&] {
        whileWaitedFor = WaitForNiceness(*worker, drawing);
        held.LetGo(1);
    });
    TakeAndDraw(*device, *show.manager, {u"q1", 2}, Slide(0));
    watcher.join();
    EXPECT_EQ(whileWaitedFor, drawing);
    EXPECT_TRUE(show.textures[1]->HasStorage());

    const std::optional<crt::ThreadId> next = held.WaitForArrival(1);
    EXPECT_EQ(next, worker);
    EXPECT_EQ(crt::NicenessOf(*worker), BehindTheDrawingThread());
    held.LetAllGo();
    ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
    EXPECT_TRUE(show.textures[2]->HasStorage());
}

// Where the drawing thread may not raise a worker's priority (an ordinary
// user may not), a switch that comes while a worker behind it still
// prepares the next slide's picture decodes the picture itself: it waits
// neither for that worker nor for its end, also where the release thread
// could not be started, and the picture is what a full load makes. The
// worker, which nothing waits for, stays behind.
TEST_F(StoredPicturesTest, ASwitchWaitsForNoWorkerItCannotBringForward)
{
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    const LoadedPictures full = Load(record, 1);
    PictureLoadThreadsGuard threads(1);
    for (const bool releaseThread : {true, false}) {
        SCOPED_TRACE(releaseThread ? "with a release thread" : "without a release thread");
        ASSERT_TRUE(
            testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the last case's worker to end"));
        std::optional<Show> show;
        OpenWithReleaseThreadOrNot(show, record, releaseThread);
        StoredPictures& pictures = show->manager->Pictures();
        HeldWorkers held;
        pictures.BeginLoadingAhead(Slide(1));
        const std::optional<crt::ThreadId> worker = held.WaitForArrival(0);
        ASSERT_TRUE(worker);
        {
            const testsupport::NoRightToRaisePriority none;
            WaitLimit limit(held);
            pictures.MakeResident(Slide(1));
            EXPECT_FALSE(limit.End()) << "the switch waited for the worker behind it";
        }
        EXPECT_TRUE(show->textures[2]->HasStorage());
        EXPECT_EQ(TextureBytes(show->textures[2]), full.sets.at({u"p2", 3}).textures[0]);
        EXPECT_EQ(crt::NicenessOf(*worker), BehindTheDrawingThread());
    }
}

// The scene goes (a hide, a display change, a device loss, exit) while a
// worker behind the drawing thread is still on the next slide's picture:
// the document is deleted without waiting for that worker, whether the
// drawing thread may raise its priority or not, and where the release
// thread could not be started. The worker, let go afterwards, ends by itself.
TEST_F(StoredPicturesTest, TheSceneGoesWithoutWaitingForAWorkerBehindIt)
{
    struct Case {
        const char* name;
        bool mayRaise;
        bool releaseThread;
    };
    const Case cases[] = {
        {"may raise a thread's priority", true, true},
        {"may not raise a thread's priority", false, true},
        {"without a release thread", true, false},
        {"may not raise, without a release thread", false, false},
    };
    PictureLoadThreadsGuard threads(1);
    const DocResManagerRecord record = Record(PatternPng(40, 40, 4, 4));
    const bool mayRaise = MayRaisePriority();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mayRaise && !mayRaise)
            continue; // this user may not: the cases without the right cover it
        std::optional<Show> show;
        OpenWithReleaseThreadOrNot(show, record, c.releaseThread);
        HeldWorkers held;
        show->manager->Pictures().BeginLoadingAhead(Slide(1));
        ASSERT_TRUE(held.WaitForArrival(0));
        {
            std::optional<testsupport::NoRightToRaisePriority> none;
            if (!c.mayRaise)
                none.emplace();
            WaitLimit limit(held);
            show.reset();
            EXPECT_FALSE(limit.End()) << "the scene waited for the worker behind it";
        }
        held.LetAllGo();
        EXPECT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the worker let go to end"));
    }
}

// Scenes made and deleted in a row (a display that comes and goes, hides
// and shows) while the workers of the first are held inside its pictures:
// the workers of the later ones begin no picture until those let go end
// theirs, so the workers alive and the pictures in preparation stay at one
// scene's, however many rounds go by. The drawing thread waits for none of
// them: a picture it takes meanwhile it prepares itself. Once the held
// workers end, a new scene's workers prepare its pictures ahead again.
TEST(PreparedPicturesTest, WorkersLetGoDoNotPileUpAsScenesComeAndGo)
{
    constexpr unsigned kThreads = 2;
    constexpr int kRounds = 8;
    // Long enough for a worker that may begin a picture to begin it.
    constexpr std::chrono::milliseconds kWorkersWouldHaveBegun{150};
    PictureLoadThreadsGuard threads(kThreads);
    std::vector<std::vector<std::uint8_t>> files;
    for (std::uint32_t i = 0; i < 6; ++i)
        files.push_back(PatternPng(24 + i, 16, 3, i));
    std::vector<crt::SharedBytes> listed;
    for (const std::vector<std::uint8_t>& file : files)
        listed.push_back(crt::SharedBytes::Lasting(file));
    // Workers let go read the files until they end, however the test ends.
    struct WorkersEndBeforeTheFiles {
        ~WorkersEndBeforeTheFiles()
        {
            EXPECT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the last workers to end"));
        }
    } workersEnd;
    const auto scene = [&] {
        return std::make_unique<PreparedPictures>(listed, StandardTextureOptions(), kThreads,
                                                  PreparedPictures::BlockLevels::AlsoDecoded,
                                                  PreparedPictures::WorkerPriority::Background);
    };
    {
        HeldWorkers held;
        auto first = scene();
        for (unsigned i = 0; i < kThreads; ++i)
            ASSERT_TRUE(held.WaitForArrival(i)) << "worker " << i << " never began a picture";
        first.reset();
        for (int round = 1; round <= kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            auto later = scene();
            EXPECT_FALSE(held.WaitForArrival(kThreads, kWorkersWouldHaveBegun))
                << "a later scene's worker began a picture while the held ones prepared theirs";
            // Not begun by any worker: prepared here, without waiting.
            const auto taken = later->Take(files.back());
            ASSERT_TRUE(taken && taken->image);
            EXPECT_EQ(taken->image->info.width, 24u + 5);
            later.reset();
            EXPECT_LE(PicturesInPreparationBehind(), kThreads);
            ASSERT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() <= kThreads; },
                                               "the later scenes' workers to end, leaving only those held"));
        }
    }
    ASSERT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the held workers to end"));
    EXPECT_EQ(PicturesInPreparationBehind(), 0u);

    auto next = scene();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !next->BeingPrepared(files.front()); },
                                       "a new scene's worker to prepare its first picture"));
    const auto prepared = next->Take(files.front());
    EXPECT_TRUE(prepared && prepared->image);
}

// The slide on screen first takes the picture the next slide loads ahead,
// after its storage was ordered: the texture makes storage of its own, and
// the order is dropped, not held with the document. Once the picture gave
// its storage back, the process holds what it held before.
TEST_F(StoredPicturesTest, AnOrderWhosePictureGotStorageAnotherWayIsNotKept)
{
    DocResManagerRecord record;
    record.textureSetRecords[{u"q0", 1}] = {Stored(u"shown.png", PatternPng(32, 32, 3, 1))};
    record.textureSetRecords[{u"q1", 2}] = {Stored(u"large.png", PatternPng(2048, 1024, 3, 2))};
    record.textureSetRecords[{u"q2", 3}] = {Stored(u"third.png", PatternPng(64, 32, 3, 3))};
    record.textureSetRecords[{u"q3", 4}] = {Stored(u"fourth.png", PatternPng(16, 64, 3, 4))};
    Show show = Open(record, {{Slide(0)}, {Slide(1)}, {Slide(2)}, {Slide(3)}});
    StoredPictures& pictures = show.manager->Pictures();
    const int fourth = 3;
    gfx::Texture* large = show.textures[1];
    pictures.MakeResident(Slide(0));
    const std::size_t heapBefore = testsupport::LiveHeapBytes();

    pictures.BeginLoadingAhead(Slide(1));
    if (pictures.StorageOrdersHeld() == 0)
        GTEST_SKIP() << "no storage thread on this device";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !pictures.MakingStorageAhead(); },
                                       "the storage ordered ahead to be made"));
    TakeAndDraw(*device, *show.manager, {u"q1", 2}, Slide(0));
    ASSERT_TRUE(large->HasStorage());
    ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
    EXPECT_EQ(pictures.StorageOrdersHeld(), 0u);

    // Slide 2 entered, slide 3 next: the large picture gives its storage back.
    pictures.KeepResidentOnly(Slide(2), Slide(3));
    pictures.MakeResident(Slide(2));
    pictures.BeginLoadingAhead(Slide(3));
    ASSERT_TRUE(LoadAheadUntilDone(pictures, std::chrono::microseconds(100)));
    EXPECT_FALSE(large->HasStorage());
    EXPECT_TRUE(show.textures[fourth]->HasStorage());
    EXPECT_EQ(pictures.StorageOrdersHeld(), 0u);
    EXPECT_EQ(pictures.ResidentBytes(), show.textures[2]->HeldBytes() + show.textures[fourth]->HeldBytes());
    // Decoded images are freed on a thread of their own: the heap settles.
    constexpr std::size_t kFewBytes = 4u << 20;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (testsupport::LiveHeapBytes() > heapBefore + kFewBytes && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t heapAfter = testsupport::LiveHeapBytes();
    EXPECT_LE(heapAfter, heapBefore + kFewBytes) << "held " << (heapAfter - heapBefore) / 1024 << " KiB more";
}


// ---------------------------------------------------------------- workers told to stop, and places that grow

// Holds the picture worker on its `holdAt`th look at whether its decode is
// to stop (some bands of rows into its picture) until the test lets it go,
// and counts its looks: it starts the workers with a decode-stop scope of
// its own around their work, which never says stop itself. Being the
// outermost scope, it is asked at every look, also after the worker's own
// scope says stop: a worker that goes on is counted.
class WorkerHeldInItsDecode {
public:
    explicit WorkerHeldInItsDecode(int holdAt) : m_state(std::make_shared<State>())
    {
        m_state->holdAt = holdAt;
        SetPictureWorkerStarterForTesting([state = m_state](std::function<void()> work) {
            return std::jthread([state, work = std::move(work)] {
                const gfx::DecodeStopScope looks([state] {
                    std::unique_lock lock(state->mutex);
                    ++state->looks;
                    state->changed.notify_all();
                    if (state->looks == state->holdAt)
                        state->changed.wait(lock, [&] { return state->letGo; });
                    return false;
                });
                work();
            });
        });
    }
    ~WorkerHeldInItsDecode()
    {
        LetGo();
        SetPictureWorkerStarterForTesting({});
    }
    WorkerHeldInItsDecode(const WorkerHeldInItsDecode&) = delete;
    WorkerHeldInItsDecode& operator=(const WorkerHeldInItsDecode&) = delete;

    // Whether the worker looked `looks` times (by default: is held) within
    // the wait limit.
    bool WaitUntilLooked(int looks = 0)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, testsupport::kWaitLimit, [&] {
            return m_state->looks >= (looks > 0 ? looks : m_state->holdAt);
        });
    }
    void LetGo()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->letGo = true;
        }
        m_state->changed.notify_all();
    }
    int Looks()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->looks;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int holdAt = 0;
        int looks = 0;
        bool letGo = false;
    };
    std::shared_ptr<State> m_state;
};

// A worker at the loader's priority well into a large picture when that
// picture is dropped (the loader took a later one, as when the scene goes
// and every picture is dropped) ends its work at its next look at the stop:
// of the many looks the rest of the picture takes, it makes only those of
// the steps it returns through, and the picture it leaves is not handed
// out. The same for a DXT1 picture caught while its blocks are decoded to
// pixels, after the picture was read.
TEST(PreparedPicturesTest, AWorkerToldToStopEndsItsDecodeWithinAFewRows)
{
    // The look that finds the stop, and one in each step it returns through.
    constexpr int kLooksOnTheWayOut = 3;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> large;
    };
    const Case cases[] = {
        {"PNG", PatternPng(256, 1024, 3, 1)},
        {"DXT1 blocks", ZeroDds(512, gfx::Format::DXT1)},
    };
    const std::vector<std::uint8_t> small = PatternPng(16, 16, 3, 2);
    const auto blocks = PreparedPictures::BlockLevels::AlsoDecoded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const crt::SharedBytes large = crt::SharedBytes::Lasting(c.large);
        int whole = 0;
        {
            WorkerHeldInItsDecode counted(std::numeric_limits<int>::max());
            PreparedPictures alone({large}, StandardTextureOptions(), 1, blocks);
            ASSERT_TRUE(counted.WaitUntilLooked(1)) << "the worker never began the large picture";
            ASSERT_TRUE(alone.Take(c.large));
            whole = counted.Looks();
        }
        // A look every band of rows, or of rows of blocks.
        ASSERT_GT(whole, 60);
        const int holdAt = whole * 3 / 4;
        WorkerHeldInItsDecode held(holdAt);
        auto pictures = std::make_unique<PreparedPictures>(
            std::vector<crt::SharedBytes>{large, crt::SharedBytes::Lasting(small)}, StandardTextureOptions(), 1,
            blocks);
        ASSERT_TRUE(held.WaitUntilLooked()) << "the worker never got that far into the large picture";

        const auto taken = pictures->Take(small);
        ASSERT_TRUE(taken && taken->image);
        held.LetGo();
        pictures.reset(); // joins the worker
        EXPECT_LE(held.Looks() - holdAt, kLooksOnTheWayOut) << "the worker went on after its picture was dropped";
    }
}

// Workers behind the drawing thread wait for a place while let-go ones
// prepare their pictures. When the places grow (SetPictureLoadThreads, or
// the processors the process may use widen), a waiting worker takes one at
// once, not only once a place is given back.
TEST(PreparedPicturesTest, AWorkerWaitingForAPlaceBeginsWhenThePlacesGrow)
{
    constexpr std::chrono::milliseconds kWorkersWouldHaveBegun{150};
    struct Case {
        const char* name;
        unsigned threads; // 0: as many as the processors the process may use
        std::function<void()> narrow, widen;
    };
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    // Every thread of the process, the waiting worker among them, may use
    // the processors given.
    const auto allThreadsOn = [](const cpu_set_t& cpus) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof cpus, &cpus);
    };
    const Case cases[] = {
        {"more picture threads set", 1, [] {}, [] { SetPictureLoadThreads(2); }},
        {"more processors allowed", 0, [&] { sched_setaffinity(0, sizeof one, &one); },
         [&] { allThreadsOn(allowed); }},
    };
    const std::vector<std::uint8_t> file = PatternPng(24, 16, 3, 1);
    const std::vector<crt::SharedBytes> listed{crt::SharedBytes::Lasting(file)};
    // However a case ends, every thread may use what it might before.
    struct AffinityRestored {
        std::function<void()> restore;
        ~AffinityRestored() { restore(); }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.threads == 0 && CPU_COUNT(&allowed) < 2)
            continue; // one processor: they cannot widen
        const AffinityRestored restored{[&] { allThreadsOn(allowed); }};
        PictureLoadThreadsGuard threads(c.threads);
        ASSERT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "earlier workers to end"));
        HeldWorkers held;
        c.narrow();
        const auto scene = [&] {
            return std::make_unique<PreparedPictures>(listed, StandardTextureOptions(), 1,
                                                      PreparedPictures::BlockLevels::AlsoDecoded,
                                                      PreparedPictures::WorkerPriority::Background);
        };
        auto first = scene();
        ASSERT_TRUE(held.WaitForArrival(0)) << "the first scene's worker never began its picture";
        auto second = scene();
        EXPECT_FALSE(held.WaitForArrival(1, kWorkersWouldHaveBegun)) << "a worker began a picture without a place";
        c.widen();
        EXPECT_TRUE(held.WaitForArrival(1)) << "the waiting worker did not begin when the places grew";
        held.LetAllGo();
        first.reset();
        second.reset();
        ASSERT_TRUE(testsupport::WaitUntil([] { return PictureWorkersRunning() == 0; }, "the workers to end"));
    }
}

} // namespace
} // namespace docres_test
