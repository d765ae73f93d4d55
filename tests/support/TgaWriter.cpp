/*
 * Builds TGA file bytes in memory: an 18-byte header, an optional id of letters, the colour map,
 * then the pixels in the order the descriptor's origin bits imply, plain or as run-length packets,
 * and an optional TGA 2.0 extension area and footer. Each pixel and map entry first becomes its
 * own byte vector through StoredSample, so the run-length coder compares whole samples.
 */
#include "tests/support/TgaWriter.h"

namespace tga_writer {
namespace {

// Little-endian, low byte first; bits above 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// One sample of `bits` bits as the file stores it.
std::vector<std::uint8_t> StoredSample(std::uint32_t value, std::uint8_t bits, bool grey, bool index)
{
    std::vector<std::uint8_t> out;
    // A grey sample is the blue byte, followed by the alpha byte at 16 bits; an index takes one or
    // two little-endian bytes.
    const std::uint32_t a = value >> 24, r = value >> 16 & 0xFF, g = value >> 8 & 0xFF, b = value & 0xFF;
    if (index) {
        out.push_back(std::uint8_t(value));
        if (bits == 16)
            out.push_back(std::uint8_t(value >> 8));
    } else if (grey) {
        out.push_back(std::uint8_t(b));
        if (bits == 16)
            out.push_back(std::uint8_t(a));
    } else if (bits == 15 || bits == 16) {
        // Five bits a channel, red highest, and an alpha bit only at 16 bits when alpha is at
        // least 0x80. For example, 0xFFFF8040 at 16 bits gives 0x8000 | 31<<10 | 16<<5 | 8 =
        // 0xFE08.
        Put16(out, (a >= 0x80 && bits == 16 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    } else {
        // True-colour bytes go blue, green, red, then alpha at 32 bits.
        out.push_back(std::uint8_t(b));
        out.push_back(std::uint8_t(g));
        out.push_back(std::uint8_t(r));
        if (bits == 32)
            out.push_back(std::uint8_t(a));
    }
    return out;
}

// Packets of up to 128 pixels: runs of a repeated sample, and the samples
// between them as they are. Packets run on across rows.
std::vector<std::uint8_t> RunLengths(const std::vector<std::vector<std::uint8_t>>& samples)
{
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < samples.size()) {
        std::size_t run = 1;
        // A run of 5 equal samples gives header 0x84 followed by one sample.
        while (at + run < samples.size() && run < 128 && samples[at + run] == samples[at])
            ++run;
        if (run > 1) {
            out.push_back(std::uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), samples[at].begin(), samples[at].end());
            at += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet grows while the next sample differs from the one after it, stopping before
        // a pair that could start a run; the last sample of the picture is always taken. For
        // example, A B C C gives raw 0x01 A B, then run 0x81 C.
        while (at + raw < samples.size() && raw < 128 &&
               (at + raw + 1 >= samples.size() || samples[at + raw] != samples[at + raw + 1]))
            ++raw;
        out.push_back(std::uint8_t(raw - 1));
        for (std::size_t i = 0; i < raw; ++i)
            out.insert(out.end(), samples[at + i].begin(), samples[at + i].end());
        at += raw;
    }
    return out;
}

void AppendFooter(std::vector<std::uint8_t>& out, std::uint8_t attributesType)
{
    // The extension area starts at the file's current length; that offset is written as 32 bits
    // through two Put16 calls.
    const std::size_t extension = out.size();
    std::vector<std::uint8_t> area(495, 0);
    // The area's first two bytes give its own size, 495, and its last byte is the attributes type.
    area[0] = 495 & 0xFF;
    area[1] = 495 >> 8;
    area[494] = attributesType;
    out.insert(out.end(), area.begin(), area.end());
    Put16(out, std::uint32_t(extension));
    Put16(out, std::uint32_t(extension >> 16));
    Put16(out, 0); // no developer area
    Put16(out, 0);
    static constexpr char kSignature[] = "TRUEVISION-XFILE.";
    // sizeof counts the terminating NUL, so the signature takes 18 bytes.
    out.insert(out.end(), kSignature, kSignature + sizeof kSignature);
}

} // namespace

std::vector<std::uint8_t> WriteTga(const TgaFile& file, std::uint16_t width, std::uint16_t height,
                                   const std::vector<std::uint32_t>& values)
{
    std::vector<std::uint8_t> out;
    const bool mapped = file.imageType == 1, grey = file.imageType == 3;
    out.push_back(file.idLength);
    // The map type is 1 only when map entries are given, and run-length encoding adds 8 to the
    // image type.
    out.push_back(file.map.empty() ? 0 : 1);
    out.push_back(std::uint8_t(file.imageType | (file.rle ? 8 : 0)));
    Put16(out, file.mapFirst);
    Put16(out, std::uint32_t(file.map.size()));
    out.push_back(file.map.empty() ? 0 : file.mapEntryBits);
    // The x and y origin are both 0.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(file.pixelBits);
    // Alpha bit count in the low bits; 0x10 marks right-to-left, 0x20 top-down.
    out.push_back(std::uint8_t(file.attributeBits | (file.rightToLeft ? 0x10 : 0) | (file.topDown ? 0x20 : 0)));
    // Id bytes run a, b, c and wrap after z.
    for (std::uint8_t i = 0; i < file.idLength; ++i)
        out.push_back(std::uint8_t('a' + i % 26));
    for (std::uint32_t entry : file.map) {
        // Map entries are always stored as colours, whatever the image type.
        const auto sample = StoredSample(entry, file.mapEntryBits, false, false);
        out.insert(out.end(), sample.begin(), sample.end());
    }
    std::vector<std::vector<std::uint8_t>> stored;
    for (std::uint32_t row = 0; row < height; ++row) {
        // Without topDown the bottom display row is stored first; values needs width * height
        // entries, indexed y * width + x.
        const std::uint32_t y = file.topDown ? row : height - 1u - row;
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint32_t x = file.rightToLeft ? width - 1u - column : column;
            stored.push_back(StoredSample(values[std::size_t(y) * width + x], file.pixelBits, grey, mapped));
        }
    }
    if (file.rle) {
        const auto packets = RunLengths(stored);
        out.insert(out.end(), packets.begin(), packets.end());
    } else {
        for (const auto& sample : stored)
            out.insert(out.end(), sample.begin(), sample.end());
    }
    if (file.attributesType)
        AppendFooter(out, *file.attributesType);
    return out;
}

} // namespace tga_writer
