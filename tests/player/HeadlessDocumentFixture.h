#pragma once
// A writer-made document played headless through the player: the bytes are
// saved into a folder of the test's own and rendered for a number of
// seconds at the given size; pixels are read back as 0xRRGGBB. Also the
// storing of resource bytes under a link in a document's resource record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "objectmodel/DocResRecord.h"
#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "player/HeadlessRender.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/DescriptionWriter.h"
#include "tests/support/DocumentWriter.h"
#include "tests/support/GeneratorWriter.h"
#include "tests/support/PictureSceneWriter.h"

namespace player_test {

class HeadlessDocumentFixture : public ::testing::Test {
protected:
    // `name` tells the folders of concurrent tests apart.
    explicit HeadlessDocumentFixture(std::string name) : m_name(std::move(name)) {}

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("orvanta-" + m_name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    player::HeadlessFrame RenderDocument(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                         std::uint32_t height, double seconds)
    {
        const std::filesystem::path document = folder / (m_name + ".dds");
        EXPECT_TRUE(DocumentWriter().Raw(bytes).SaveTo(document));
        player::HeadlessRenderOptions options;
        options.width = width;
        options.height = height;
        options.seconds = seconds;
        player::HeadlessFrame frame;
        std::string error;
        const kxi_string path = crt::FromUtf8(document.string());
        EXPECT_TRUE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error)) << error;
        return frame;
    }

    static std::uint32_t Rgb(const player::HeadlessFrame& frame, std::uint32_t x, std::uint32_t y)
    {
        return frame.pixels.at(std::size_t(y) * frame.width + x) & 0xFFFFFFu;
    }

    std::filesystem::path folder;

private:
    std::string m_name;
};

// Begins a document of one slide, `name` (fades of 1 and 1.5 s around a
// minute's hold), over the stored picture of `picture` with the camera
// still (or in `cameraMode`); the caller writes the object count and the
// objects next.
inline void BeginOneSlideOverPicture(DocumentWriter& w, const std::u16string& name, const LinkKey& picture,
                                     bool stillCamera = true, std::int32_t cameraMode = 0)
{
    w.Header().SlideShowBegin(1);
    w.Section(u"DS_SlideContainer", 6);
    w.Int(0).Float(1.0f).Float(1.5f).Float(60.0f).Int(0).WideString(name);
    picture_scene_writer::LightFields light;
    light.backgroundPath = picture.path;
    light.backgroundId = picture.id;
    light.camera.mode = stillCamera ? 0 : cameraMode;
    picture_scene_writer::WriteLightRecord(w, light);
}

// Stores `bytes` as one more record of `link`, named after the link's file.
inline void StoreBytes(std::map<LinkKey, std::vector<ModuleResourceBlob>>& into,
                       const description_writer::StoredLink& link, std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob(link.path.substr(link.path.rfind(u'\\') + 1));
    blob.SetBytes(std::move(bytes));
    into[LinkKey{link.path, link.id}].push_back(blob);
}

// The "Light Beams" object as the embedded scene stores it, alone on one
// slide over the stored picture `pictureBytes`, the camera in `cameraMode`.
inline std::vector<std::uint8_t> LightBeamsDocument(const LinkKey& picture, std::vector<std::uint8_t> pictureBytes,
                                                    std::int32_t cameraMode = 0)
{
    DocumentWriter w;
    BeginOneSlideOverPicture(w, u"Light Beams", picture, false, cameraMode);
    w.Count(1);
    generator_writer::WriteRadialRays(w, generator_writer::LightBeamsFields());
    w.Count(0);
    w.AudioFiles({});
    ModuleResourceBlob stored(std::u16string(picture.path.substr(picture.path.rfind(u'\\') + 1)));
    stored.SetBytes(std::move(pictureBytes));
    DocResManagerRecord record;
    record.textureSetRecords[picture] = {stored};
    w.DocResManager(record);
    return w.Bytes();
}

// The same over a stored picture of one colour, `width` x `height`.
inline std::vector<std::uint8_t> LightBeamsDocument(const LinkKey& picture, std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t rgb)
{
    return LightBeamsDocument(picture, docres_test::SolidBmp(width, height, rgb));
}

} // namespace player_test
