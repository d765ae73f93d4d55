#pragma once
// PNM pictures (P1 to P6) written for the picture tests and the fuzzers'
// seeds: samples as text or as bytes (two, most significant first, when the
// maximum is above 255), with a comment in the header.

#include <cstdint>
#include <string>
#include <vector>

namespace pnm_writer {

// `samples` in display order, one a pixel (three for P3 and P6); a
// bitmap's samples are 1 for black. Text samples are written a row a line;
// P1's digits without spaces.
inline std::vector<std::uint8_t> WritePnm(char kind, std::uint32_t width, std::uint32_t height, std::uint32_t maximum,
                                          const std::vector<std::uint32_t>& samples)
{
    const bool bitmap = kind == '1' || kind == '4';
    std::string header = "P";
    header += kind;
    header += "\n# written for a test\n";
    header += std::to_string(width);
    header += ' ';
    header += std::to_string(height);
    header += '\n';
    if (!bitmap) {
        header += std::to_string(maximum);
        header += '\n';
    }
    std::vector<std::uint8_t> out(header.begin(), header.end());
    const std::size_t perRow = samples.size() / height;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* row = samples.data() + y * perRow;
        if (kind == '4') {
            for (std::uint32_t x = 0; x < width; x += 8) {
                std::uint8_t byte = 0;
                for (std::uint32_t bit = 0; bit < 8 && x + bit < width; ++bit)
                    byte = std::uint8_t(byte | (row[x + bit] & 1) << (7 - bit));
                out.push_back(byte);
            }
            continue;
        }
        std::string text;
        for (std::size_t i = 0; i < perRow; ++i) {
            if (kind == '1')
                text += char('0' + (row[i] & 1));
            else if (kind <= '3')
                text += std::to_string(row[i]) + (i + 1 < perRow ? " " : "");
            else if (maximum > 255)
                out.insert(out.end(), {std::uint8_t(row[i] >> 8), std::uint8_t(row[i])});
            else
                out.push_back(std::uint8_t(row[i]));
        }
        if (kind <= '3') {
            text += "\n";
            out.insert(out.end(), text.begin(), text.end());
        }
    }
    return out;
}

} // namespace pnm_writer
