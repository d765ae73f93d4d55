/*
 * Appends a scene document's bytes to one growing buffer. The scalar writers all end in Raw,
 * strings go through Length's three forms, and the composite records (blobs, sections, the slide
 * show, the audio list, the resource manager) are built from those pieces. Nothing is checked or
 * reordered, so the order of the caller's chained calls is the file's byte order.
 * DocumentWithoutSlides and MinimalDocument assemble a whole document from the header through the
 * resource manager.
 */
#include "tests/support/DocumentWriter.h"

#include <cstring>
#include <fstream>

DocumentWriter& DocumentWriter::Raw(std::span<const std::uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DocumentWriter& DocumentWriter::Length(std::uint32_t length, LengthForm form)
{
    // The comparisons are strict, so 0xFF itself never goes in L8, since a first byte of 0xFF
    // introduces the longer form. For example, 300 (0x012C) becomes L16 and writes FF 2C 01, while
    // 0xFFFF becomes L32 and writes FF FF FF followed by four bytes.
    if (form == LengthForm::Shortest)
        form = length < 0xFF ? LengthForm::L8 : length < 0xFFFF ? LengthForm::L16 : LengthForm::L32;
    switch (form) {
    case LengthForm::L8:
        return Byte(static_cast<std::uint8_t>(length));
    case LengthForm::L16:
        return Byte(0xFF).Word(static_cast<std::uint16_t>(length));
    // Reached for L32 only, because Shortest has already been replaced by a concrete form above.
    default:
        return Byte(0xFF).Word(0xFFFF).Dword(length);
    }
}

// The markers go before the length. Called alone, this writes a length with no units after it,
// which is how a damaged string is made.
DocumentWriter& DocumentWriter::WideStringLength(std::uint32_t length, LengthForm form,
                                                 std::array<std::uint8_t, 3> markers)
{
    Raw(markers);
    return Length(length, form);
}

DocumentWriter& DocumentWriter::WideString(std::u16string_view text, LengthForm form,
                                           std::array<std::uint8_t, 3> markers)
{
    // The stored length counts UTF-16 units, not bytes, and each unit follows as a little-endian
    // word.
    WideStringLength(static_cast<std::uint32_t>(text.size()), form, markers);
    for (char16_t unit : text)
        Word(static_cast<std::uint16_t>(unit));
    return *this;
}

// Carries no markers, only the length and then one byte per char.
DocumentWriter& DocumentWriter::NarrowString(std::string_view text, LengthForm form)
{
    Length(static_cast<std::uint32_t>(text.size()), form);
    for (char c : text)
        Byte(static_cast<std::uint8_t>(c));
    return *this;
}

DocumentWriter& DocumentWriter::Blob(const ResourceBlob& blob)
{
    // A blob is its size, its bytes, then its name; ModuleBlob puts its id and module file in
    // front of this.
    Int(blob.Size());
    Raw(blob.Bytes());
    return WideString(blob.Name());
}

DocumentWriter& DocumentWriter::ModuleBlob(const ModuleResourceBlob& blob)
{
    Int(blob.ResourceId());
    WideString(blob.ModuleFile());
    return Blob(blob);
}

DocumentWriter& DocumentWriter::Guid(const crt::Guid& guid)
{
    return WideString(crt::FormatGuidWide(guid));
}

DocumentWriter& DocumentWriter::Section(std::u16string_view className, std::int32_t version)
{
    return WideString(className).Int(version);
}

DocumentWriter& DocumentWriter::IntVector(std::span<const std::int32_t> values)
{
    Count(values.size());
    for (std::int32_t value : values)
        Int(value);
    return *this;
}

DocumentWriter& DocumentWriter::SlideShowBegin(std::int32_t slideCount, std::int32_t version)
{
    return Section(u"DS_SlideShow_Light", version).Int(slideCount);
}

DocumentWriter& DocumentWriter::AudioFile(const DS_AudioFile& file, std::int32_t version)
{
    Section(u"DS_AudioFile", version);
    WideString(file.m_name);
    return Blob(file.m_data);
}

DocumentWriter& DocumentWriter::AudioFiles(std::span<const DS_AudioFile> files)
{
    Count(files.size());
    for (const DS_AudioFile& file : files)
        AudioFile(file);
    return *this;
}

DocumentWriter& DocumentWriter::DocResManager(const DocResManagerRecord& record, std::int32_t version)
{
    Section(u"DS_DocResManager", version);
    // Shared by textureSetRecords and storedResources: the key count, then for each key its link
    // key, its blob count and each module blob.
    auto blobMap = [this](const std::map<::LinkKey, std::vector<ModuleResourceBlob>>& map) {
        Count(map.size());
        for (const auto& [key, blobs] : map) {
            LinkKey(key).Count(blobs.size());
            for (const ModuleResourceBlob& blob : blobs)
                ModuleBlob(blob);
        }
    };
    blobMap(record.textureSetRecords);
    Count(record.textureSetValues.size());
    for (const auto& [key, values] : record.textureSetValues) {
        LinkKey(key).Count(values.size());
        for (std::uint32_t value : values)
            Dword(value);
    }
    // Each later version only adds groups. Version 1 writes the two texture-set groups; 2 adds
    // stored resources; 3 adds GUID textures. Any version other than 1, 2 and 3 also writes the
    // frames.
    if (version != 1)
        blobMap(record.storedResources);
    if (version != 1 && version != 2) {
        Count(record.guidTextures.size());
        for (const auto& [key, texture] : record.guidTextures)
            Guid(key.guid).WideString(key.name).Byte(key.flag).Blob(texture.blob);
    }
    if (version != 1 && version != 2 && version != 3) {
        Count(record.frames.size());
        for (const auto& [key, frames] : record.frames) {
            LinkKey(key).Count(frames.size());
            for (const StoredFrame& frame : frames)
                Int(1).Count(frame.bytes.size()).Raw(frame.bytes).Float(frame.frameTime);
        }
    }
    return *this;
}

bool DocumentWriter::SaveTo(const std::filesystem::path& path) const
{
    // trunc empties an existing file. The stream's failure state persists, so a failed open or a
    // failed write both return false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    return static_cast<bool>(file);
}

DocumentWriter& WritePoint(DocumentWriter& w, const std::array<float, 3>& point)
{
    return w.Float(point[0]).Float(point[1]).Float(point[2]);
}

std::vector<std::uint8_t> DocumentWithoutSlides(std::span<const DS_AudioFile> audio,
                                                const DocResManagerRecord& resources)
{
    DocumentWriter writer;
    // The slide count is 0 and no slides are written, so the audio list follows the slide show's
    // section directly.
    writer.Header().SlideShowBegin(0).AudioFiles(audio).DocResManager(resources);
    return writer.Bytes();
}

std::vector<std::uint8_t> MinimalDocument()
{
    // Empty audio and a default record give version-4 manager counts that are all zero.
    return DocumentWithoutSlides({});
}
