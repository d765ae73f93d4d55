#pragma once
// Decodes picture files from memory: PNG through libpng (ImagePng.h), JPEG
// through libjpeg-turbo (ImageJpeg.h), GIF through giflib (ImageGif.h), BMP,
// DDS, TGA, PNM and HDR through our own readers (ImageBmp.h, DdsReader.h,
// ImageTga.h, ImagePnm.h, ImageHdr.h). The result keeps the
// file's own size and format (the "image information" callers ask for);
// pictures other than DDS decode to A8R8G8B8 when they have alpha and
// X8R8G8B8 otherwise. Pictures larger than kMaxImageDimension on a side are
// refused before they are decoded, and by ReadPictureInfo from their headers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/picture/Image.h"

namespace gfx {

// The kind of file a picture came from; the first values are D3DX's (Ppm
// stands for every PNM kind).
enum class ImageFileFormat : std::uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Ppm = 5, Hdr = 7, Gif = 100 };

struct ImageInfo {
    std::uint32_t width = 0, height = 0, depth = 1, mipLevels = 1;
    Format format = Format::Unknown;
    ImageFileFormat fileFormat = ImageFileFormat::Bmp;
};

struct DecodedImage {
    ImageInfo info;
    std::vector<Image> levels;  // a DDS file may bring its mip levels; others one
};

// The file's kind from its first bytes; nothing when they are of no format
// we read. TGA has no signature: a file whose first bytes hold the fields a
// TGA's hold is taken as one (LooksLikeTga).
std::optional<ImageFileFormat> DetectImageFileFormat(std::span<const std::uint8_t> bytes);

// The picture's width and height as its header states them, read without
// decoding anything, limits not applied; nothing when the header is not one
// we read.
std::optional<PictureSize> ReadPictureSize(std::span<const std::uint8_t> bytes);

// The size, format and levels DecodeImage gives the picture, read from its
// header without decoding its pixels (an RLE BMP's runs are walked, as its
// alpha depends on them). Nothing, with the reason in error, for a header
// that is not one we read or that states a picture its decoder refuses
// (larger than kMaxImageDimension, a layout or colours it does not read, a
// file that cannot hold the data it states): such a picture can never
// decode. A picture damaged past its header passes and fails when decoded.
std::optional<ImageInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<ImageInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes);

// Decodes the picture (the first frame of a GIF); nothing, with the reason in
// error, for a damaged or unsupported file ("not a picture format that is
// read: ..." for one of no format we read, here and in ReadPictureInfo).
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

// 8-bit RGBA pixels (as stb_image and most libraries give them) to an A8R8G8B8 or X8R8G8B8
// image; X8R8G8B8 reads every alpha as opaque.
Image ImageFromRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, Format format);

}  // namespace gfx
