/*
 * Compares, reads and writes texture-set records. Reading branches on the stored version field,
 * but writing always emits the columns, rows and source fields.
 */
#include "render/resources/FileLinkNamed.h"

#include <algorithm>

bool MediaValueTraits<DS_NamedFileLinkData>::Differs(const DS_NamedFileLinkData& a, const DS_NamedFileLinkData& b)
{
    // Only the picture keys are compared: name, grid, source and version are ignored, and lists of
    // different lengths differ.
    return !std::equal(a.pictures.begin(), a.pictures.end(), b.pictures.begin(), b.pictures.end(),
                       [](const DS_ImageFileLink& x, const DS_ImageFileLink& y) { return x.Key() == y.Key(); });
}

void ReadResourceRecord(ArchiveReader ar, DS_NamedFileLinkData& data)
{
    ar->ReadWideString(&data.name);
    ReadImageLinkVector(ar, data.pictures);
    // The version stays local; data.version is not changed by reading.
    const std::uint32_t version = ar.ReadDword();
    if (version != 0) {
        data.columns = ar.ReadDword();
        data.rows = ar.ReadDword();
    }
    if (version >= 2) {
        ar->ReadWideString(&data.sourcePath);
        data.sourceId = ar.ReadInt64();
        return;
    }
    // Older records take their source from the first picture; with no pictures the existing source
    // fields stay as they were.
    if (data.pictures.empty())
        return;
    data.sourcePath = data.pictures.front().Path();
    data.sourceId = data.pictures.front().Id();
}

void WriteResourceRecord(ArchiveWriter ar, const DS_NamedFileLinkData& data)
{
    ar->WriteWideString(data.name);
    // The count goes out as an int32 through WriteVersion; ReadImageLinkVector reads it back with
    // ReadCount.
    ar->WriteVersion(static_cast<std::int32_t>(data.pictures.size()));
    for (const DS_ImageFileLink& picture : data.pictures)
        WriteFileLink(ar, picture);
    ar->WriteDword(static_cast<std::uint32_t>(data.version));
    ar->WriteDword(data.columns);
    ar->WriteDword(data.rows);
    ar->WriteWideString(data.sourcePath);
    ar->WriteInt64(data.sourceId);
}
