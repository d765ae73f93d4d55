#include "tests/support/PhotoShowWriter.h"

#include "platform/crt/WideString.h"
#include "tests/support/PictureSceneWriter.h"

namespace photo_show_writer {
namespace {

std::u16string Number(std::size_t slide) { return crt::FromUtf8(std::to_string(slide + 1)); }

std::u16string PhotoName(std::size_t slide, const std::u16string& extension)
{
    return u"photo" + Number(slide) + extension;
}

LinkKey PhotoLink(std::size_t slide, const std::u16string& extension)
{
    return LinkKey{u"photos\\" + PhotoName(slide, extension), std::int64_t(slide + 1)};
}

void WriteSlideScene(DocumentWriter& w, std::size_t slide, const LinkKey& photo, const SlideTiming& timing)
{
    // Version 6: mode "moves on", the timings, no option, the name.
    w.Section(u"DS_SlideContainer", 6).Int(0).Float(timing.fadeIn).Float(timing.fadeOut).Float(timing.hold).Int(0);
    w.WideString(u"photo " + Number(slide));
    picture_scene_writer::LightFields light;
    light.backgroundPath = photo.path;
    light.backgroundId = photo.id;
    light.camera.imagePath = u"";
    light.camera.imageId = 0;
    picture_scene_writer::WriteLightRecord(w, light);
}

void WriteSlide(DocumentWriter& w, std::size_t slide, const LinkKey& photo, const SlideTiming& timing)
{
    WriteSlideScene(w, slide, photo, timing);
    w.Count(0); // no objects
    w.Count(0); // no sounds
}

void StorePhoto(DocResManagerRecord& record, const LinkKey& link, const std::u16string& name,
                const std::vector<std::uint8_t>& photo)
{
    if (photo.empty())
        return;
    ModuleResourceBlob stored(name);
    stored.SetBytes(photo);
    record.textureSetRecords[link] = {stored};
}

} // namespace

std::vector<std::uint8_t> SharedPhotoShow(const std::vector<std::vector<std::uint8_t>>& pictures,
                                          const std::vector<std::size_t>& shown, const SlideTiming& timing,
                                          const std::u16string& extension)
{
    DocumentWriter w;
    w.Header().SlideShowBegin(std::int32_t(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        WriteSlide(w, i, PhotoLink(shown[i], extension), timing);
    DocResManagerRecord record;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        StorePhoto(record, PhotoLink(i, extension), PhotoName(i, extension), pictures[i]);
    w.AudioFiles({});
    w.DocResManager(record);
    return w.Bytes();
}

std::vector<std::uint8_t> PhotoShow(const std::vector<PhotoSlide>& slides, const SlideTiming& timing)
{
    DocumentWriter w;
    w.Header().SlideShowBegin(std::int32_t(slides.size()));
    DocResManagerRecord record;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const PhotoSlide& slide = slides[i];
        WriteSlideScene(w, i, slide.link, timing);
        w.Count(slide.objectCount);
        if (slide.writeObjects)
            slide.writeObjects(w, record);
        w.Count(0); // no sounds
        StorePhoto(record, slide.link, slide.name, slide.photo);
    }
    w.AudioFiles({});
    w.DocResManager(record);
    return w.Bytes();
}

std::vector<std::uint8_t> PhotoShow(const std::vector<std::vector<std::uint8_t>>& photos, const SlideTiming& timing,
                                    const std::u16string& extension)
{
    std::vector<std::size_t> shown(photos.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = i;
    return SharedPhotoShow(photos, shown, timing, extension);
}

} // namespace photo_show_writer
