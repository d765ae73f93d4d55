#pragma once
// Photo-show documents: slides that each show one stored picture over the
// whole target, the camera still and no objects. Slide N is named "photo N"
// and its picture is stored under its own link, so that every slide has a
// picture of its own even where two slides are given the same bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objectmodel/DocResRecord.h"
#include "tests/support/DocumentWriter.h"

namespace photo_show_writer {

// How long every slide fades in, holds and fades out, in seconds.
struct SlideTiming {
    float fadeIn = 0.5f;
    float hold = 1.0f;
    float fadeOut = 0.5f;

    double SlideSeconds() const { return double(fadeIn) + double(hold) + double(fadeOut); }
};

// A show of one slide per entry of `photos`, in order, each over that
// picture; an empty entry stores no picture, so its slide links to a
// missing one. The pictures are stored as "photoN" + `extension`.
std::vector<std::uint8_t> PhotoShow(const std::vector<std::vector<std::uint8_t>>& photos,
                                    const SlideTiming& timing = {}, const std::u16string& extension = u".bmp");

// A show of one slide per entry of `shown`, slide i over picture shown[i] of
// `pictures`, each picture stored once under its own link: slides given the
// same index show the same stored picture.
std::vector<std::uint8_t> SharedPhotoShow(const std::vector<std::vector<std::uint8_t>>& pictures,
                                          const std::vector<std::size_t>& shown, const SlideTiming& timing = {},
                                          const std::u16string& extension = u".bmp");

// One slide of a show given slide by slide: its picture stored under `link`
// as `name`, and the objects `writeObjects` writes (each a whole record;
// none when it is empty), which may store what they link in the record.
struct PhotoSlide {
    std::vector<std::uint8_t> photo;
    LinkKey link;
    std::u16string name;
    std::int32_t objectCount = 0;
    std::function<void(DocumentWriter&, DocResManagerRecord&)> writeObjects;
};

std::vector<std::uint8_t> PhotoShow(const std::vector<PhotoSlide>& slides, const SlideTiming& timing = {});

} // namespace photo_show_writer
