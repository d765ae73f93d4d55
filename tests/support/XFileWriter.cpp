/*
 * Builds .X fixture bodies and wraps them for tests: fixed text for a one-quad mesh, a cube
 * written both as text and as binary tokens from the same corner and face tables, and compressed
 * files. BinaryBody appends two-byte token ids and their payloads to a byte string in call order,
 * so the order of chained calls is the binary token stream. CompressedFile writes a 16-byte header
 * and a 32-bit total size, then calls MszipBlock for each run of equal blocks and joins the
 * results, reusing the previous block when text repeats.
 */
#include "tests/support/XFileWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <sstream>

#include <zlib.h>

namespace x_file_writer {

std::string QuadMeshText()
{
    // Items are separated by ";," and each list ends with ";;". The two triangles share corners 0
    // and 2, which splits the quad along that diagonal. There is one normal, (0,0,-1), used by
    // both faces, and the material list maps both faces to material 0.
    return "Frame Root {\n"
           " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
           " Mesh Quad {\n"
           "  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
           "  2; 3;0,3,2;, 3;0,2,1;;\n"
           "  MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }\n"
           "  MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }\n"
           "  MeshMaterialList { 1; 2; 0, 0;; }\n"
           " }\n"
           "}\n";
}

std::vector<std::uint8_t> MszipBlock(const std::string& text)
{
    z_stream z{};
    // Negative window bits make zlib write raw deflate data with no zlib header or checksum; the
    // block header built below is the only framing.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole output of a single Z_FINISH call, so the one deflate
    // call below ends the stream and the vector is then trimmed to total_out.
    std::vector<std::uint8_t> data(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = data.data();
    z.avail_out = static_cast<uInt>(data.size());
    deflate(&z, Z_FINISH);
    data.resize(z.total_out);
    deflateEnd(&z);
    // Both sizes are cut to 16 bits, which is why the text must fit in 65535 bytes; the stored
    // size counts the two "CK" bytes along with the deflate data. Example: 100 bytes of text
    // deflating to 60 bytes give the header 100, 62 (each low byte first), then "CK".
    const auto inflated = static_cast<std::uint16_t>(text.size());
    const auto stored = static_cast<std::uint16_t>(data.size() + 2);
    // Sized once and filled in place: growing a six-byte vector by insert
    // trips a false array-bounds error of gcc 12 at -O3.
    const std::uint8_t head[] = {std::uint8_t(inflated), std::uint8_t(inflated >> 8), std::uint8_t(stored),
                                 std::uint8_t(stored >> 8), 'C', 'K'};
    std::vector<std::uint8_t> block(sizeof head + data.size());
    std::copy(std::begin(head), std::end(head), block.begin());
    std::copy(data.begin(), data.end(), block.begin() + sizeof head);
    return block;
}

std::vector<std::uint8_t> CompressedFile(const std::string& format, const std::vector<std::string>& blocks,
                                         std::size_t bodySize)
{
    // With a four-letter format the header is 16 bytes, and the total counts it on top of
    // bodySize: a bodySize of 300 announces 316.
    const std::string header = "xof 0303" + format + "0032";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    const auto total = static_cast<std::uint32_t>(bodySize + header.size());
    // Low byte first.
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    // Only the block just before is compared, so text is deflated once per run of equal
    // neighbours; equal texts that are not adjacent are deflated again.
    const std::string* last = nullptr;
    std::vector<std::uint8_t> block;
    for (const std::string& text : blocks) {
        if (!last || text != *last)
            block = MszipBlock(text);
        last = &text;
        file.insert(file.end(), block.begin(), block.end());
    }
    return file;
}

namespace {

// The cube: corner i at (+-1, +-1, +-1) by its bits; quads clockwise seen
// from outside.
constexpr int kCubeQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Bit `axis` of the corner number picks the sign: corner 5 (binary 101) is at (1, -1, 1).
float CubeCoordinate(int corner, int axis)
{
    return (corner >> axis) & 1 ? 1.0f : -1.0f;
}

// The GUIDs of the templates, as text and as the 16 bytes binary files store.
struct TemplateGuid {
    const char* text;
    std::array<std::uint8_t, 16> bytes;
};

constexpr TemplateGuid kVectorGuid{"3D82AB5E-62DA-11cf-AB39-0020AF71E433",
                                   {0x5E, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
constexpr TemplateGuid kMatrixGuid{"F6F23F45-7686-11cf-8F52-0040333594A3",
                                   {0x45, 0x3F, 0xF2, 0xF6, 0x86, 0x76, 0xCF, 0x11, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr TemplateGuid kMeshGuid{"3D82AB44-62DA-11cf-AB39-0020AF71E433",
                                 {0x44, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
constexpr TemplateGuid kMaterialListGuid{"F6F23F42-7686-11cf-8F52-0040333594A3",
                                         {0x42, 0x3F, 0xF2, 0xF6, 0x86, 0x76, 0xCF, 0x11, 0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr TemplateGuid kMaterialGuid{"3D82AB4D-62DA-11cf-AB39-0020AF71E433",
                                     {0x4D, 0xAB, 0x82, 0x3D, 0xDA, 0x62, 0xCF, 0x11, 0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};

// The binary form's tokens.
enum Token : std::uint16_t {
    // Every id is written as two bytes. kInteger is listed last but has the value 3.
    kName = 1, kGuid = 5, kIntegerList = 6, kFloatList = 7, kOpenBrace = 10, kCloseBrace = 11,
    kOpenBracket = 14, kCloseBracket = 15, kDot = 18, kSemicolon = 20, kTemplate = 31,
    kDword = 41, kFloat = 42, kArray = 52, kInteger = 3,
};

class BinaryBody {
public:
    // Bare tokens with no payload, each written low byte first.
    BinaryBody& Tokens(std::initializer_list<std::uint16_t> ids)
    {
        for (std::uint16_t id : ids)
            Put(id, 2);
        return *this;
    }
    // A name token carries a 32-bit length and then the name's bytes, with no terminator.
    BinaryBody& Name(const std::string& name)
    {
        Put(kName, 2);
        Put(static_cast<std::uint32_t>(name.size()), 4);
        m_bytes += name;
        return *this;
    }
    // The GUID token is followed by the 16 stored bytes exactly as the table holds them.
    BinaryBody& Guid(const TemplateGuid& guid)
    {
        Put(kGuid, 2);
        m_bytes.append(guid.bytes.begin(), guid.bytes.end());
        return *this;
    }
    // One integer token with a single 32-bit value; it gives the fixed array size of Matrix4x4.
    BinaryBody& Integer(std::uint32_t value)
    {
        Put(kInteger, 2);
        Put(value, 4);
        return *this;
    }
    // A list token carries its element count and then each 32-bit element, so Integers({8}) writes
    // a count of 1 followed by 8.
    BinaryBody& Integers(const std::vector<std::uint32_t>& values)
    {
        Put(kIntegerList, 2);
        Put(static_cast<std::uint32_t>(values.size()), 4);
        for (std::uint32_t value : values)
            Put(value, 4);
        return *this;
    }
    // Each float is written as its 32-bit bit pattern; memcpy copies the representation without
    // breaking aliasing rules.
    BinaryBody& Floats(const std::vector<float>& values)
    {
        Put(kFloatList, 2);
        Put(static_cast<std::uint32_t>(values.size()), 4);
        for (float value : values) {
            std::uint32_t bits;
            std::memcpy(&bits, &value, 4);
            Put(bits, 4);
        }
        return *this;
    }
    // A member "TYPE name;" of a template.
    BinaryBody& Member(std::uint16_t type, const std::string& name) { return Tokens({type}).Name(name).Tokens({kSemicolon}); }
    const std::string& Bytes() const { return m_bytes; }

private:
    // Writes the low `count` bytes of value, least significant first. Every call here passes 2 or
    // 4.
    void Put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
    }

    std::string m_bytes;
};

} // namespace

std::string CubeWithTemplatesText()
{
    std::ostringstream out;
    // Each template gives its GUID in angle brackets after the opening brace. "[...]" leaves Mesh
    // open to any child, and the bracketed Material with its GUID limits MeshMaterialList's
    // children to that template.
    out << "template Vector {\n <" << kVectorGuid.text << ">\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
        << "template Matrix4x4 {\n <" << kMatrixGuid.text << ">\n array FLOAT matrix[16];\n}\n"
        << "template Mesh {\n <" << kMeshGuid.text << ">\n DWORD nVertices;\n array Vector vertices[nVertices];\n"
        << " DWORD nFaces;\n array MeshFace faces[nFaces];\n [...]\n}\n"
        << "template MeshMaterialList {\n <" << kMaterialListGuid.text << ">\n DWORD nMaterials;\n"
        << " DWORD nFaceIndexes;\n array DWORD faceIndexes[nFaceIndexes];\n [Material <" << kMaterialGuid.text << ">]\n}\n"
        << "Mesh Cube {\n 8;\n";
    // Corners are written in corner order, so the indices in kCubeQuads refer to them. The last
    // corner ends with ";;" and every other one with ";,".
    for (int i = 0; i < 8; ++i)
        out << " " << CubeCoordinate(i, 0) << ";" << CubeCoordinate(i, 1) << ";" << CubeCoordinate(i, 2) << (i < 7 ? ";," : ";;") << "\n";
    out << " 6;\n";
    for (int f = 0; f < 6; ++f)
        out << " 4;" << kCubeQuads[f][0] << "," << kCubeQuads[f][1] << "," << kCubeQuads[f][2] << "," << kCubeQuads[f][3]
            << (f < 5 ? ";," : ";;") << "\n";
    // One material, six face indexes that are all 0, and a reference to an object named Red.
    out << " MeshMaterialList { 1; 6; 0,0,0,0,0,0;; { Red } }\n}\n";
    return out.str();
}

std::string CubeWithTemplatesBinary()
{
    BinaryBody body;
    // The binary templates mirror the text form in the same order: template keyword, name, open
    // brace, GUID, members, close brace.
    body.Tokens({kTemplate}).Name("Vector").Tokens({kOpenBrace}).Guid(kVectorGuid);
    body.Member(kFloat, "x").Member(kFloat, "y").Member(kFloat, "z").Tokens({kCloseBrace});
    body.Tokens({kTemplate}).Name("Matrix4x4").Tokens({kOpenBrace}).Guid(kMatrixGuid);
    // The fixed size 16 is an integer token between brackets; the counted arrays below put a name
    // token there instead.
    body.Tokens({kArray, kFloat}).Name("matrix").Tokens({kOpenBracket}).Integer(16).Tokens({kCloseBracket, kSemicolon, kCloseBrace});
    body.Tokens({kTemplate}).Name("Mesh").Tokens({kOpenBrace}).Guid(kMeshGuid).Member(kDword, "nVertices");
    body.Tokens({kArray}).Name("Vector").Name("vertices").Tokens({kOpenBracket}).Name("nVertices").Tokens({kCloseBracket, kSemicolon});
    body.Member(kDword, "nFaces");
    body.Tokens({kArray}).Name("MeshFace").Name("faces").Tokens({kOpenBracket}).Name("nFaces").Tokens({kCloseBracket, kSemicolon});
    // The open restriction "[...]" is three dot tokens between brackets.
    body.Tokens({kOpenBracket, kDot, kDot, kDot, kCloseBracket, kCloseBrace});
    body.Tokens({kTemplate}).Name("MeshMaterialList").Tokens({kOpenBrace}).Guid(kMaterialListGuid);
    body.Member(kDword, "nMaterials").Member(kDword, "nFaceIndexes");
    body.Tokens({kArray, kDword}).Name("faceIndexes").Tokens({kOpenBracket}).Name("nFaceIndexes").Tokens({kCloseBracket, kSemicolon});
    body.Tokens({kOpenBracket}).Name("Material").Guid(kMaterialGuid).Tokens({kCloseBracket, kCloseBrace});

    // 24 floats: x, y and z of each corner in corner order, the same values the text form prints.
    std::vector<float> positions;
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            positions.push_back(CubeCoordinate(i, axis));
    // One list holds the count 6 and then, for each quad, its corner count 4 and four indices: 31
    // integers in all.
    std::vector<std::uint32_t> faces = {6};
    for (const auto& quad : kCubeQuads)
        faces.insert(faces.end(), {4, std::uint32_t(quad[0]), std::uint32_t(quad[1]), std::uint32_t(quad[2]), std::uint32_t(quad[3])});
    // Data objects have no template keyword: a name token for the template, one for the object,
    // the brace, and then the vertex count as a one-element integer list.
    body.Name("Mesh").Name("Cube").Tokens({kOpenBrace}).Integers({8}).Floats(positions).Integers(faces);
    body.Name("MeshMaterialList").Tokens({kOpenBrace}).Integers({1, 6, 0, 0, 0, 0, 0, 0});
    // The three close braces end the reference to Red, the material list and the mesh, in that
    // order.
    body.Tokens({kOpenBrace}).Name("Red").Tokens({kCloseBrace, kCloseBrace, kCloseBrace});
    return body.Bytes();
}

} // namespace x_file_writer
