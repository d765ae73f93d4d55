/*
 * Decodes and encodes single 4x4 DXT1, DXT3 and DXT5 blocks, each pixel held as a 32-bit ARGB
 * word. Decoding first fills colour from a 565 endpoint palette, then overwrites alpha from the
 * explicit or interpolated alpha part. Encoding hands RGBA bytes to stb_compress_dxt_block, except
 * for DXT1 blocks holding a pixel below alpha 128, which go to a local three-colour encoder, and
 * DXT3 alpha, which is packed here.
 */
#include "platform/picture/DdsBlockCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <stb/stb_dxt.h>
}

namespace gfx {
namespace {

struct Rgb {
    std::uint32_t r, g, b;
};

Rgb From565(std::uint16_t c) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Each channel is widened by repeating its top bits: 5-bit 31 becomes 248 | 7 = 255 and 0
    // stays 0, so both ends of the range survive.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

std::uint16_t To565(std::uint32_t argb) {
    const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Rounded, not truncated: red 128 gives (3968 + 127) / 255 = 16.
    return static_cast<std::uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

std::uint32_t Argb(std::uint32_t a, Rgb c) { return a << 24 | c.r << 16 | c.g << 8 | c.b; }

Rgb Mix(Rgb a, Rgb b, std::uint32_t wa, std::uint32_t wb, std::uint32_t total) {
    return {(a.r * wa + b.r * wb) / total, (a.g * wa + b.g * wb) / total, (a.b * wa + b.b * wb) / total};
}

std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The colour part: pixels get colour and alpha 0xFF (or 0 for the
// transparent entry of a three-colour DXT1 block).
void DecodeColour(const std::uint8_t* block, bool allowThreeColour, std::uint32_t pixels[16]) {
    const std::uint16_t c0 = LoadU16(block), c1 = LoadU16(block + 2);
    const Rgb e0 = From565(c0), e1 = From565(c1);
    std::array<std::uint32_t, 4> palette;
    palette[0] = Argb(0xFF, e0);
    palette[1] = Argb(0xFF, e1);
    // DXT3 and DXT5 pass false and always get four colours at thirds; a DXT1 block with c0 <= c1
    // gets the midpoint plus transparent black at index 3.
    if (c0 > c1 || !allowThreeColour) {
        palette[2] = Argb(0xFF, Mix(e0, e1, 2, 1, 3));
        palette[3] = Argb(0xFF, Mix(e0, e1, 1, 2, 3));
    } else {
        palette[2] = Argb(0xFF, Mix(e0, e1, 1, 1, 2));
        palette[3] = 0;
    }
    // Two bits per pixel: byte 4 + row holds a row, and column x sits in bits 2x, so pixel 6 reads
    // bits 4 and 5 of byte 5.
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
}

void SetAlpha(std::uint32_t& pixel, std::uint32_t alpha) { pixel = (pixel & 0x00FFFFFFu) | alpha << 24; }

void DecodeExplicitAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        // Four bits per pixel, low nibble first; times 17 maps 15 to 255.
        SetAlpha(pixels[i], nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
    const std::uint32_t a0 = block[0], a1 = block[1];
    std::array<std::uint32_t, 8> alpha{a0, a1};
    // a0 > a1 gives six steps in sevenths between the ends (255 and 0 give 218 first); otherwise
    // four steps in fifths, plus 0 and 255.
    if (a0 > a1) {
        for (std::uint32_t i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (std::uint32_t i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    std::uint64_t bits = 0;
    // The 48 index bits are joined little-endian so that each 3-bit index, which can straddle
    // bytes, becomes a plain shift.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) SetAlpha(pixels[i], alpha[(bits >> (3 * i)) & 7]);
}

void ToRgba(const std::uint32_t pixels[16], std::uint8_t rgba[64]) {
    for (int i = 0; i < 16; ++i) {
        // stb takes bytes R, G, B, A per pixel.
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
}

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = 0;
    // Shifts 0, 8 and 16 cover blue, green and red; alpha is left out.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<std::uint32_t>(d * d);
    }
    return sum;
}

// A DXT1 block in its three-colour form: the two most distant opaque pixels
// are the ends, their midpoint the third colour, index 3 transparent.
void EncodeThreeColourBlock(const std::uint32_t pixels[16], std::uint8_t* block) {
    std::uint32_t lo = 0, hi = 0, best = 0;
    bool anyOpaque = false;
    for (int i = 0; i < 16; ++i) {
        // With no opaque pixel, both ends stay 0; with one, best stays 0 and both ends are that
        // pixel.
        if ((pixels[i] >> 24) < 128) continue;
        if (!anyOpaque) lo = hi = pixels[i];
        anyOpaque = true;
        for (int j = i + 1; j < 16; ++j) {
            if ((pixels[j] >> 24) < 128) continue;
            if (const std::uint32_t d = Distance(pixels[i], pixels[j]); d > best) {
                best = d;
                lo = pixels[i];
                hi = pixels[j];
            }
        }
    }
    std::uint16_t c0 = To565(lo), c1 = To565(hi);
    if (c0 > c1) std::swap(c0, c1);  // c0 <= c1 selects the three-colour form
    std::memcpy(block, &c0, 2);
    std::memcpy(block + 2, &c1, 2);
    const Rgb e0 = From565(c0), e1 = From565(c1);
    const std::uint32_t palette[3] = {Argb(0xFF, e0), Argb(0xFF, e1), Argb(0xFF, Mix(e0, e1, 1, 1, 2))};
    std::memset(block + 4, 0, 4);
    for (int i = 0; i < 16; ++i) {
        std::uint32_t index = 3;
        if ((pixels[i] >> 24) >= 128) {
            index = 0;
            for (std::uint32_t k = 1; k < 3; ++k)
                if (Distance(pixels[i], palette[k]) < Distance(pixels[i], palette[index])) index = k;
        }
        block[4 + i / 4] |= static_cast<std::uint8_t>(index << (2 * (i % 4)));
    }
}

bool HasTransparentPixel(const std::uint32_t pixels[16]) {
    return std::any_of(pixels, pixels + 16, [](std::uint32_t p) { return (p >> 24) < 128; });
}

void EncodeExplicitAlpha(const std::uint32_t pixels[16], std::uint8_t* block) {
    std::memset(block, 0, 8);
    for (int i = 0; i < 16; ++i) {
        // Rounded to four bits: alpha 128 gives (1920 + 127) / 255 = 8.
        const std::uint32_t nibble = ((pixels[i] >> 24) * 15 + 127) / 255;
        block[i / 2] |= static_cast<std::uint8_t>(nibble << (4 * (i % 2)));
    }
}

}  // namespace

void DecodeDxtBlock(Format format, const std::uint8_t* block, std::uint32_t pixels[16]) {
    switch (format) {
    case Format::DXT1: DecodeColour(block, true, pixels); break;
    case Format::DXT3:
        // Alpha takes the first 8 bytes and colour the next 8.
        DecodeColour(block + 8, false, pixels);
        DecodeExplicitAlpha(block, pixels);
        break;
    case Format::DXT5:
        DecodeColour(block + 8, false, pixels);
        DecodeInterpolatedAlpha(block, pixels);
        break;
    // 16 zero pixels; EncodeDxtBlock writes nothing for such a format.
    default: std::fill(pixels, pixels + 16, 0u); break;
    }
}

void EncodeDxtBlock(Format format, const std::uint32_t pixels[16], std::uint8_t* block) {
    std::uint8_t rgba[64];
    ToRgba(pixels, rgba);
    switch (format) {
    case Format::DXT1:
        // Any pixel below alpha 128 selects the three-colour form; otherwise stb encodes colour
        // only.
        if (HasTransparentPixel(pixels))
            EncodeThreeColourBlock(pixels, block);
        else
            stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
        break;
    case Format::DXT3:
        EncodeExplicitAlpha(pixels, block);
        stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
        break;
    // Alpha flag 1 makes stb write the whole 16-byte block, alpha part first.
    case Format::DXT5: stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL); break;
    default: break;
    }
}

}  // namespace gfx
