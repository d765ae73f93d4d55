/*
 * Reads scene documents from bytes in memory. ResourceBuffer keeps a cursor between start and end
 * pointers over borrowed bytes, shared bytes or a mapped file, and checks what remains before each
 * copy, throwing DS_Error when the document ends early. DS_IOF_R forwards the archive interface's
 * typed reads to that buffer and adds the blob, module-blob, pair and flag layouts. ArchiveReader
 * wraps an archive with value-returning reads and a checked element count, which the int-vector
 * and GUID helpers build on. SetMemory or OpenFile must come first; until then reads do nothing.
 */
#include "objectmodel/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "objectmodel/ResourceBlob.h"
#include "platform/crt/FileBytes.h"

// Scalars are copied byte for byte into host values, so the stored little-endian numbers come out
// right only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "documents are little-endian and read by plain copies");

namespace {

kxi_string Number(std::uint64_t value)
{
    return crt::FromUtf8(std::to_string(value));
}

// Every refusal of a document goes through here; `detail` is the clause after the fixed prefix,
// and a period ends the message.
DS_Error Damaged(const kxi_string& detail)
{
    return DS_Error(u"Cannot open file: the document is damaged: " + detail + u".");
}

// A string's value ends at its first NUL unit (or byte); the rest is dropped.
template <class String>
void CutAtNul(String& text)
{
    const auto nul = text.find(typename String::value_type(0));
    if (nul != String::npos)
        text.resize(nul);
}

} // namespace

// ---------------------------------------------------------------- ResourceBuffer

void ResourceBuffer::SetCursor(std::span<const std::uint8_t> bytes, Source source)
{
    // A cursor must be non-null to be used, even over an empty document.
    static const std::uint8_t kNothing = 0;
    m_cursor = bytes.empty() ? &kNothing : bytes.data();
    // The end is start plus size, so an empty span gives 0 bytes remaining with a non-null cursor.
    m_end = m_cursor + bytes.size();
    m_source = source;
}

void ResourceBuffer::SetMemory(std::span<const std::uint8_t> bytes)
{
    // The span is borrowed, so m_held is left empty and ReadShared copies each blob instead of
    // slicing.
    m_held = {};
    SetCursor(bytes, Source::Memory);
}

void ResourceBuffer::SetMemory(crt::SharedBytes bytes)
{
    m_held = std::move(bytes);
    // The cursor must point into m_held's own bytes so that ReadShared can compute offsets into it
    // and return slices.
    SetCursor(m_held.Span(), Source::Memory);
}

bool ResourceBuffer::OpenFile(const std::filesystem::path& path)
{
    // Only a previous file is released; if mapping fails, the error text is discarded and any
    // memory source set earlier stays current.
    CloseFile();
    std::string error;
    auto mapped = crt::MapFileBytes(path, error);
    if (!mapped)
        return false;
    m_held = std::move(*mapped);
    SetCursor(m_held.Span(), Source::File);
    return true;
}

void ResourceBuffer::CloseFile()
{
    if (!IsFileOpen())
        return;
    m_held = {};
    m_cursor = m_end = nullptr;
    m_source = Source::None;
}

std::uint64_t ResourceBuffer::BytesRemaining() const
{
    if (!HasSource())
        return 0;
    return static_cast<std::uint64_t>(m_end - m_cursor);
}

void ResourceBuffer::RequireRemaining(std::uint64_t count, const char16_t* what) const
{
    const std::uint64_t remaining = BytesRemaining();
    if (count <= remaining)
        return;
    // Example: an 8-byte read with 3 bytes left gives "it ends inside a value (8 bytes needed, 3
    // left)".
    throw Damaged(kxi_string(u"it ends inside ") + what + u" (" + Number(count) + u" bytes needed, " +
                  Number(remaining) + u" left)");
}

bool ResourceBuffer::ReadRaw(void* destination, std::size_t count)
{
    if (!HasSource())
        return false;
    // The check comes before the zero shortcut; a count of 0 always passes it, so zero-length
    // reads never throw.
    RequireRemaining(count, u"a value");
    if (count == 0)
        return true;
    std::memcpy(destination, m_cursor, count);
    m_cursor += count;
    return true;
}

crt::SharedBytes ResourceBuffer::ReadShared(std::size_t count)
{
    if (!HasSource())
        return {};
    RequireRemaining(count, u"a data block");
    if (count == 0)
        return {};
    const std::span<const std::uint8_t> bytes(m_cursor, count);
    m_cursor += count;
    // An empty m_held means the bytes are borrowed, so the blob gets its own copy.
    if (m_held.IsEmpty())
        return crt::SharedBytes::Own(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // The offset is the distance from the held start: a block beginning 16 bytes into the mapping
    // becomes Slice(16, count).
    const auto offset = static_cast<std::size_t>(bytes.data() - m_held.Span().data());
    return m_held.Slice(offset, count);
}

template <class T>
T ResourceBuffer::ReadScalar()
{
    // Value-initialized, so with no source ReadRaw writes nothing and the result is zero.
    T value{};
    ReadRaw(&value, sizeof value);
    return value;
}

std::uint32_t ResourceBuffer::ReadStringLength()
{
    // Example: bytes 2C give L = 44; FF 2C 01 give L16 = 300; FF FF FF followed by four bytes give
    // L32.
    const auto length8 = ReadScalar<std::uint8_t>();
    if (length8 != 0xFF)
        return length8;
    const auto length16 = ReadScalar<std::uint16_t>();
    if (length16 != 0xFFFF)
        return length16;
    return ReadScalar<std::uint32_t>();
}

void ResourceBuffer::ReadWString(kxi_string* text)
{
    if (!HasSource())
        return;
    std::uint8_t markers[3];
    // The three marker bytes are consumed but never examined.
    ReadRaw(markers, sizeof markers);
    const std::uint32_t length = ReadStringLength();
    if (length == 0) {
        // Kept as the format has always behaved: a file leaves the old value.
        if (HasMemory())
            text->clear();
        return;
    }
    // The 64-bit product cannot overflow even at L32 = 0xFFFFFFFF, and a length that cannot fit
    // throws before the string is allocated.
    RequireRemaining(std::uint64_t{length} * 2, u"a string");
    kxi_string units(length, u'\0');
    ReadRaw(units.data(), std::size_t{length} * 2);
    // All L units were consumed before the cut, so the cursor is past the whole stored string.
    CutAtNul(units);
    *text = std::move(units);
}

void ResourceBuffer::ReadNarrowString(std::string* text)
{
    // The memory path consumes no bytes, so any narrow string in a memory document stays unread.
    if (HasMemory()) {
        text->clear();
        return;
    }
    if (!IsFileOpen())
        return;
    const std::uint32_t length = ReadStringLength();
    RequireRemaining(length, u"a string");
    std::string bytes(length, '\0');
    ReadRaw(bytes.data(), length);
    CutAtNul(bytes);
    *text = std::move(bytes);
}

void ResourceBuffer::ReadInt32Vector(std::vector<std::int32_t>* values)
{
    std::int32_t count = 0;
    if (!ReadRaw(&count, sizeof count))
        return;
    if (count < 0)
        throw Damaged(u"a count is negative (" + crt::FromUtf8(std::to_string(count)) + u")");
    // Checked before the loop: a stored count larger than the data refuses the document without
    // growing the vector.
    RequireRemaining(std::uint64_t(count) * kInt32Bytes, u"a list of numbers");
    // Elements are appended; existing contents of `values` are kept.
    for (std::int32_t i = 0; i < count; ++i)
        values->push_back(ReadScalar<std::int32_t>());
}

// ---------------------------------------------------------------- DS_IOF_R

void DS_IOF_R<ResourceBuffer>::ReadBlob(ResourceBlob* blob)
{
    std::int32_t size = 0;
    if (!m_buffer->ReadRaw(&size, sizeof size))
        return;
    if (size < 0)
        throw Damaged(u"a data block has a negative size (" + crt::FromUtf8(std::to_string(size)) + u")");
    // Checked here before ReadShared, so the message names a data block rather than a generic
    // read.
    if (static_cast<std::uint64_t>(size) > m_buffer->BytesRemaining())
        throw Damaged(u"it ends inside a data block (" + Number(static_cast<std::uint64_t>(size)) +
                      u" bytes needed, " + Number(m_buffer->BytesRemaining()) + u" left)");
    // A size of 0 reads no bytes: the blob is then empty.
    blob->SetBytes(m_buffer->ReadShared(static_cast<std::size_t>(size)));
    // The read starts from the current name, so a zero-length name read from a file leaves it
    // unchanged.
    kxi_string name = blob->Name();
    m_buffer->ReadWString(&name);
    blob->SetName(std::move(name));
}

void DS_IOF_R<ResourceBuffer>::ReadModuleBlob(ModuleResourceBlob* blob)
{
    // Starting from the current id leaves the blob untouched when there is no source.
    std::int32_t id = blob->ResourceId();
    if (!m_buffer->ReadRaw(&id, sizeof id))
        return;
    blob->SetResourceId(id);
    kxi_string moduleFile = blob->ModuleFile();
    m_buffer->ReadWString(&moduleFile);
    blob->SetModuleFile(std::move(moduleFile));
    // Stored order: id, module file, then the plain blob's size, bytes and name.
    ReadBlob(blob);
}

void DS_IOF_R<ResourceBuffer>::ReadIntPair(IntPair* value)
{
    // Each half is a separate 4-byte read, first then second.
    m_buffer->ReadRaw(&value->first, 4);
    m_buffer->ReadRaw(&value->second, 4);
}

void DS_IOF_R<ResourceBuffer>::ReadBool(bool* value)
{
    std::uint8_t byte = 0;
    if (m_buffer->ReadRaw(&byte, 1))
        *value = byte != 0;
}

// ---------------------------------------------------------------- ArchiveReader

namespace {

// Calls the archive's pointer-form slot on a zero-initialized local and returns it, so with no
// source the result is 0 or empty.
template <class T, class Slot>
T ReadValue(DS_IOF_Virtual& archive, Slot slot)
{
    T value{};
    (archive.*slot)(&value);
    return value;
}

} // namespace

std::int32_t ArchiveReader::ReadInt() const { return ReadValue<std::int32_t>(*m_archive, &DS_IOF_Virtual::ReadInt); }
std::int32_t ArchiveReader::ReadLong() const { return ReadValue<std::int32_t>(*m_archive, &DS_IOF_Virtual::ReadLong); }
std::uint32_t ArchiveReader::ReadDword() const { return ReadValue<std::uint32_t>(*m_archive, &DS_IOF_Virtual::ReadDword); }
std::uint16_t ArchiveReader::ReadWord() const { return ReadValue<std::uint16_t>(*m_archive, &DS_IOF_Virtual::ReadWord); }
std::uint8_t ArchiveReader::ReadByte() const { return ReadValue<std::uint8_t>(*m_archive, &DS_IOF_Virtual::ReadByte); }
bool ArchiveReader::ReadBool() const { return ReadValue<bool>(*m_archive, &DS_IOF_Virtual::ReadBool); }
float ArchiveReader::ReadFloat() const { return ReadValue<float>(*m_archive, &DS_IOF_Virtual::ReadFloat); }
std::int64_t ArchiveReader::ReadInt64() const { return ReadValue<std::int64_t>(*m_archive, &DS_IOF_Virtual::ReadInt64); }
std::uint64_t ArchiveReader::ReadQword() const { return ReadValue<std::uint64_t>(*m_archive, &DS_IOF_Virtual::ReadQword); }
IntPair ArchiveReader::ReadIntPair() const { return ReadValue<IntPair>(*m_archive, &DS_IOF_Virtual::ReadIntPair); }
kxi_string ArchiveReader::ReadWideString() const { return ReadValue<kxi_string>(*m_archive, &DS_IOF_Virtual::ReadWideString); }

SectionHeader ArchiveReader::ReadSectionHeader() const
{
    SectionHeader header;
    header.className = ReadWideString();
    header.version = ReadInt();
    return header;
}

std::size_t ArchiveReader::ReadCount(std::size_t minElementBytes) const
{
    const std::int32_t count = ReadInt();
    if (count < 0)
        throw Damaged(u"a count is negative (" + crt::FromUtf8(std::to_string(count)) + u")");
    // Example: 1000 elements of at least 4 bytes need 4000 bytes; with 3000 left the document is
    // refused. A minimum of 1 still bounds the count by the bytes left.
    const std::uint64_t needed = std::uint64_t(count) * std::max<std::size_t>(minElementBytes, 1);
    const std::uint64_t remaining = BytesRemaining();
    if (needed > remaining)
        throw Damaged(u"a count of " + Number(std::uint64_t(count)) + u" elements cannot fit in the " +
                      Number(remaining) + u" bytes left");
    return static_cast<std::size_t>(count);
}

// ---------------------------------------------------------------- vectors and GUIDs

void ReadIntVector(ArchiveReader ar, std::vector<std::int32_t>* values)
{
    ReadCountedVector(ar, *values, kInt32Bytes, [](ArchiveReader r) { return r.ReadInt(); });
}

void WriteIntVector(ArchiveWriter ar, const std::vector<std::int32_t>& values)
{
    // The count goes through the same slot as a section version, mirroring the int32 count that
    // ReadIntVector reads.
    ar->WriteVersion(static_cast<std::int32_t>(values.size()));
    for (std::int32_t value : values)
        ar->WriteVersion(value);
}

void ReadGuid(ArchiveReader ar, crt::Guid* guid)
{
    *guid = crt::ParseGuid(std::u16string_view(ar.ReadWideString()));
}

void WriteGuid(ArchiveWriter ar, const crt::Guid& guid)
{
    // Mirrors ReadGuid: the GUID is written as its wide-string form.
    ar->WriteWideString(crt::FormatGuidWide(guid));
}
