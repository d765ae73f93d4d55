/*
 * Loads a scene document from a file on disk or from a program resource, and ties the document's
 * resource manager to its slide show for teardown. Both entry points wrap a ResourceBuffer in an
 * ArchiveReader. ReadSceneDocument then reads the slide-show record before the resource-manager
 * record, keeping the new manager current through CurrentDocResManagerScope while the slides are
 * read. SceneDocument owns the two objects, and Destroy frees the slide show while its manager is
 * current and before that manager is freed.
 */
#include "objectmodel/SceneDocument.h"

#include "objectmodel/ResourceSource.h"

namespace {

// The text from the last "." to the end, lower-cased by ASCII rules.
kxi_string LowerExtension(const kxi_string& path)
{
    // The search covers the whole path and includes the dot, so "a.b.VSX" gives ".vsx".
    const auto dot = path.rfind(u'.');
    if (dot == kxi_string::npos)
        return {};
    return crt::ToLowerAscii(std::u16string_view(path).substr(dot));
}

std::filesystem::path ToFilesystemPath(const kxi_string& path)
{
    const std::string utf8 = crt::ToUtf8(path);
    // Building the path from a u8string makes std::filesystem read the bytes as UTF-8 rather than
    // in the native narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The header of a file: a file too short to hold one reads as no header.
kxi_string ReadFileHeader(ArchiveReader ar)
{
    // Any DS_Error raised by the read is swallowed here, not only the one for a short file.
    try {
        return ar.ReadWideString();
    } catch (const DS_Error&) {
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- SceneDocument

SceneDocument::SceneDocument(std::unique_ptr<DS_DocResManagerBase> manager, std::unique_ptr<DS_SlideShowBase> slideShow)
    : m_resManager(std::move(manager)), m_slideShow(std::move(slideShow))
{
}

SceneDocument& SceneDocument::operator=(SceneDocument&& other) noexcept
{
    // Without this guard, Destroy would free the members that are about to be moved from.
    if (this == &other)
        return *this;
    // The current contents are torn down in the destructor's order before the other document's are
    // taken.
    Destroy();
    m_resManager = std::move(other.m_resManager);
    m_slideShow = std::move(other.m_slideShow);
    return *this;
}

SceneDocument::~SceneDocument()
{
    Destroy();
}

void SceneDocument::Destroy()
{
    if (m_slideShow) {
        // The slide show is released while its own manager is current, and before that manager is
        // reset.
        CurrentDocResManagerScope scope(m_resManager.get());
        m_slideShow.reset();
    }
    // The thread-local pointer is cleared only when it names this manager, so it does not outlive
    // the manager and a different current manager is left alone.
    if (m_resManager && g_DocResManagerTls == m_resManager.get())
        g_DocResManagerTls = nullptr;
    m_resManager.reset();
}

// ---------------------------------------------------------------- reading

std::unique_ptr<DS_SlideShowBase> ReadSlideShowRecord(ArchiveReader ar)
{
    ar.ReadSectionHeader(); // the version is not used
    auto slideShow = CreateSlideShow();
    const std::size_t slides = ar.ReadCount(kMinSectionBytes);
    for (std::size_t i = 0; i < slides; ++i)
        slideShow->ReadSlide(ar);
    ReadCountedVector(ar, slideShow->AudioFiles(), kMinAudioFileRecordBytes,
                      [](ArchiveReader r) { return MakeSafePtr<DS_AudioFile>(ReadAudioFile(r)); });
    return slideShow;
}

void ReadDocResManagerRecord(ArchiveReader ar, DS_DocResManagerBase& manager)
{
    const SectionHeader header = ar.ReadSectionHeader();
    manager.ReadBody(ar, header.version);
}

SceneDocument ReadSceneDocument(ArchiveReader ar)
{
    auto manager = CreateDocResManager();
    // Current while the slides are read; restored if reading fails.
    CurrentDocResManagerScope scope(manager.get());
    // The stream holds the slide-show record first, then the resource-manager record.
    auto slideShow = ReadSlideShowRecord(ar);
    ReadDocResManagerRecord(ar, *manager);
    SceneDocument document(std::move(manager), std::move(slideShow));
    // This line runs only after both records were read without throwing.
    scope.Keep();
    return document;
}

SceneDocument OpenDocumentFile(const kxi_string& path)
{
    ResourceBuffer buffer;
    if (!buffer.OpenFile(ToFilesystemPath(path)))
        throw DocumentOpenFailure{};
    DS_IOF_R<ResourceBuffer> archive(buffer);
    ArchiveReader ar(archive);
    // The extension is compared case-insensitively after the file is already open, so "Scene.VSX"
    // is rejected as unsupported.
    if (LowerExtension(path) == u".vsx")
        throw DS_Error(kUnsupportedFormatMessage);
    if (ReadFileHeader(ar) != kDocumentHeader)
        throw DS_Error(kOutdatedFormatMessage);
    return ReadSceneDocument(ar);
}

SceneDocument OpenDocumentResource(std::uint16_t id)
{
    const auto bytes = FindProgramResource(kResourceTypeDDS, id);
    // A resource that is missing and one that has no bytes both end in DocumentOpenFailure.
    if (!bytes || bytes->empty())
        throw DocumentOpenFailure{};
    ResourceBuffer buffer;
    // The program's resources last as long as it does: its records are
    // views of them.
    buffer.SetMemory(crt::SharedBytes::Lasting(*bytes));
    DS_IOF_R<ResourceBuffer> archive(buffer);
    ArchiveReader ar(archive);
    // The header string is read only to move past it; resources get neither the extension test nor
    // the header test.
    ar.ReadWideString(); // the embedded header is not checked
    return ReadSceneDocument(ar);
}
