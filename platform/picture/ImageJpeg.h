#pragma once
// JPEG pictures through libjpeg-turbo (its libjpeg interface), decoded
// straight into the rows of an X8R8G8B8 image: baseline, progressive and
// arithmetic-coded files of grey, YCbCr or RGB samples, and CMYK or YCCK
// files converted to RGB (stored inverted when the file has Adobe's marker,
// as Photoshop writes them, else as ink amounts). The picture keeps the
// orientation it is stored in: an EXIF rotation is not applied, as the
// loader the scene code was written for does not apply it. A file whose
// data breaks off or is corrupt is shown as libjpeg-turbo decodes it (what
// the data holds, grey where it is missing), as other viewers show it, and
// the first warning is logged; only what libjpeg-turbo treats as fatal (no
// frame header, a table or marker it cannot use) refuses the file, besides
// more than 500 scans or 512 MB of decoder memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

// The size the frame header states; nothing when the header cannot be read.
std::optional<PictureSize> ReadJpegSize(std::span<const std::uint8_t> bytes);

// The size DecodeJpeg gives, read from the header and checked as DecodeJpeg
// checks it, without decoding: nothing, with the reason in error, for a
// header DecodeJpeg refuses, a size past kMaxImageDimension, colours the
// decoder does not convert (a count of components it knows no colour space
// for), sampling it cannot upsample, or a file of many scans whose
// coefficients take more memory than the decoder may use. A file whose data
// is damaged past its header passes.
std::optional<PictureSize> ReadJpegInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Nothing, with the reason in error, when the bytes are no JPEG we read or
// the picture is larger than kMaxImageDimension on a side (checked from the
// header, before anything is decoded).
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx
