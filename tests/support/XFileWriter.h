#pragma once
// Writes .X mesh files for fixtures and fuzz seeds: the text form of a mesh,
// the text and binary forms of a cube with templates, and the compressed
// form (MSZIP blocks of raw deflate data) of any body.

#include <cstdint>
#include <string>
#include <vector>

namespace x_file_writer {

// The text body (after the 16-byte header) of one mesh: a quad of two
// triangles with normals and texture coordinates, inside a frame.
std::string QuadMeshText();

// One MSZIP block: {inflated size, stored size, "CK", raw deflate data}. The
// text must be at most 65535 bytes.
std::vector<std::uint8_t> MszipBlock(const std::string& text);

// A compressed .X file of the given blocks whose header announces
// `bodySize` inflated bytes after the 16-byte header; format "tzip" (text)
// or "bzip" (binary). Equal blocks in a row are deflated once.
std::vector<std::uint8_t> CompressedFile(const std::string& format, const std::vector<std::string>& blocks,
                                         std::size_t bodySize);

inline std::vector<std::uint8_t> CompressedTextFile(const std::vector<std::string>& blocks, std::size_t bodySize)
{
    return CompressedFile("tzip", blocks, bodySize);
}

// A cube of side 2 around the origin, 8 shared corners and 6 quads, with a
// material list, after the definitions of the templates it uses (members,
// fixed and counted arrays, open and named restrictions): the text body and
// the binary one (32-bit floats) of the same file.
std::string CubeWithTemplatesText();
std::string CubeWithTemplatesBinary();

} // namespace x_file_writer
