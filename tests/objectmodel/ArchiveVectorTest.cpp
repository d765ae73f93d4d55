// Counted vectors, GUIDs, and module blobs filled from resource modules.

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <vector>

#include "objectmodel/Archive.h"
#include "objectmodel/IntParamVector.h"
#include "objectmodel/ResourceBlob.h"
#include "objectmodel/ResourceSource.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"

namespace {

using ArchiveVectorBytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- vectors

TEST(ArchiveVector, IntVectorAppendsInStoredOrder)
{
    // The third value, 1 << 30, is a large positive int that must come back unchanged.
    const std::vector<std::int32_t> stored = {5, -1, 1 << 30};
    MemoryArchive archive(DocumentWriter().IntVector(stored).Bytes());
    // The vector starts with 42, so the test shows that reading appends after existing values
    // instead of replacing them.
    std::vector<std::int32_t> values = {42};
    ReadIntVector(archive.Reader(), &values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{42, 5, -1, 1 << 30}));
    EXPECT_EQ(archive.Remaining(), 0u);
}

TEST(ArchiveVector, IntParamVectorMakesOneParameterPerValue)
{
    MemoryArchive archive(DocumentWriter().IntVector(std::vector<std::int32_t>{-4, 9}).Bytes());
    // The vector starts with one default parameter. The two stored values must land at indexes 1
    // and 2, one new parameter per value, after it.
    std::vector<MediaParamT<std::int32_t>> params(1);
    ReadIntParamVector(archive.Reader(), params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1].value, -4);
    EXPECT_EQ(params[2].value, 9);
    EXPECT_EQ(archive.Remaining(), 0u);
}

TEST(ArchiveVector, CountZeroReadsNothingAfterTheCount)
{
    MemoryArchive archive(DocumentWriter().Int(0).Int(77).Bytes());
    // A count of 0 must leave the existing {1, 2} untouched.
    std::vector<std::int32_t> values = {1, 2};
    ReadIntVector(archive.Reader(), &values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2}));
    // Only the 4-byte count is consumed. The trailing 77 stays in the archive, so a zero count
    // reads no element.
    EXPECT_EQ(archive.Consumed(), 4u);
}

TEST(ArchiveVector, BufferReadsInt32VectorDirectly)
{
    MemoryArchive archive(DocumentWriter().IntVector(std::vector<std::int32_t>{3, 4}).Bytes());
    std::vector<std::int32_t> values;
    archive.Buffer().ReadInt32Vector(&values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{3, 4}));

    // The count claims 1000 ints but only one int follows. The direct buffer read must throw
    // DS_Error instead of reading past the end.
    MemoryArchive damaged(DocumentWriter().Int(1000).Int(1).Bytes());
    EXPECT_THROW(damaged.Buffer().ReadInt32Vector(&values), DS_Error);
}

TEST(ArchiveVector, ModuleBlobListReadsEachRecord)
{
    // The first blob names a numeric id and a module file. The second has only a name plus its own
    // bytes, so the list holds two different kinds of record.
    ModuleResourceBlob first(12, u"common_res.dll");
    ModuleResourceBlob second(u"picture.png");
    second.SetBytes({1, 2, 3});
    DocumentWriter writer;
    writer.Count(2).ModuleBlob(first).ModuleBlob(second);
    MemoryArchive archive(writer.Bytes());
    std::list<ModuleResourceBlob> blobs;
    ReadModuleBlobList(archive.Reader(), &blobs);
    // List equality compares the blobs element by element, in order, so both records must come
    // back whole and in the stored order.
    EXPECT_EQ(blobs, (std::list<ModuleResourceBlob>{first, second}));
}

TEST(ArchiveVector, CountIsCheckedAgainstTheSmallestElement)
{
    // Two module blobs take at least 32 bytes; 31 are left.
    MemoryArchive archive(DocumentWriter().Int(2).Raw(ArchiveVectorBytes(31, 0)).Bytes());
    std::list<ModuleResourceBlob> blobs;
    EXPECT_THROW(ReadModuleBlobList(archive.Reader(), &blobs), DS_Error);
    // The list is still empty after the throw, so the count is checked before any record is read
    // or appended.
    EXPECT_TRUE(blobs.empty());
}

// ---------------------------------------------------------------- GUIDs

TEST(ArchiveGuid, ReadsTheRegistryForm)
{
    const std::uint8_t bytes[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                    0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const crt::Guid expected = crt::GuidFromBytes(bytes);
    const struct {
        const char16_t* text;
        crt::Guid guid;
    } cases[] = {
        {u"{01234567-89AB-CDEF-0123-456789ABCDEF}", expected},
        {u"{01234567-89ab-cdef-0123-456789abcdef}", expected},
        {u"01234567-89AB-CDEF-0123-456789ABCDEF", crt::Guid{}},
        {u"{01234567-89AB-CDEF-0123-456789ABCDEG}", crt::Guid{}},
        {u"", crt::Guid{}},
    };
    // Cases: upper-case and lower-case hex both parse. A text without braces, one with a non-hex
    // digit 'G', and an empty text each give crt::Guid{}.
    for (const auto& c : cases) {
        MemoryArchive archive(DocumentWriter().GuidText(c.text).Bytes());
        // The target starts as a freshly created GUID. A text that fails to parse therefore shows
        // it is overwritten with crt::Guid{}, not left as it was.
        crt::Guid read = crt::CreateGuid();
        ReadGuid(archive.Reader(), &read);
        EXPECT_EQ(read, c.guid) << crt::ToUtf8(c.text);
    }
    MemoryArchive written(DocumentWriter().Guid(expected).Bytes());
    // A written GUID takes 4 bytes before its text plus 38 two-byte characters: 32 hex digits, 4
    // dashes and 2 braces.
    EXPECT_EQ(written.Consumed() + written.Remaining(), 4u + 2u * 38u);
}

// ---------------------------------------------------------------- module blobs

// A fake resource layer: modules by file name, each a map (type, id) -> bytes.
struct FakeResources {
    // Module resources, keyed first by file name, then by (type key from TypeKey, id).
    static inline std::map<kxi_string, std::map<std::pair<kxi_string, std::uint16_t>, ArchiveVectorBytes>> modules;
    // The program's own resources, looked up by id alone; the type is ignored.
    static inline std::map<std::uint16_t, ArchiveVectorBytes> program;
    // Every file name FindInModule was asked for, including ones that are not found. Cleared in
    // SetUp because it is static.
    static inline std::vector<kxi_string> askedModules;

    // Named types use their name. Numbered types become "#" followed by the decimal number, so
    // type number 10 gives "#10", the key used in SetUp.
    static kxi_string TypeKey(const ResourceType& type)
    {
        return type.name.empty() ? u"#" + crt::FromUtf8(std::to_string(type.number)) : kxi_string(type.name);
    }

    static std::optional<std::vector<std::uint8_t>> FindInModule(std::u16string_view file, const ResourceType& type,
                                                                 std::uint16_t id)
    {
        // The name is recorded before the lookup, so a request for a missing module is still
        // visible to the tests.
        askedModules.emplace_back(file);
        const auto module = modules.find(kxi_string(file));
        if (module == modules.end())
            return std::nullopt;
        const auto resource = module->second.find({TypeKey(type), id});
        if (resource == module->second.end())
            return std::nullopt;
        // The optional is built from the map's vector, so the caller gets its own copy of the
        // bytes.
        return resource->second;
    }

    static std::optional<std::span<const std::uint8_t>> FindInProgram(const ResourceType&, std::uint16_t id)
    {
        const auto resource = program.find(id);
        if (resource == program.end())
            return std::nullopt;
        // The span views the bytes inside the static map. It stays valid only until that map is
        // reassigned, as the next SetUp does.
        return std::span<const std::uint8_t>(resource->second);
    }
};

class ModuleBlobTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Id 7 exists only as a DDS resource and id 8 only under "#10". Id 9 exists under both
        // with different bytes, which shows which type is tried first.
        FakeResources::modules = {{u"common_res.dll",
                                   {{{u"DDS", 7}, ArchiveVectorBytes{1, 1}},
                                    {{u"#10", 8}, ArchiveVectorBytes{2, 2, 2}},
                                    {{u"DDS", 9}, ArchiveVectorBytes{3}},
                                    {{u"#10", 9}, ArchiveVectorBytes{4}}}}};
        // The program also has a resource 7, so a test can prove that a failed module lookup never
        // falls back to it.
        FakeResources::program = {{7, ArchiveVectorBytes{9, 9, 9}}};
        FakeResources::askedModules.clear();
        // Both finders are installed per test and removed in TearDown. Other tests in the binary
        // therefore run with no resource layer.
        InstallModuleResourceFinder(&FakeResources::FindInModule);
        InstallProgramResourceFinder(&FakeResources::FindInProgram);
    }
    void TearDown() override
    {
        InstallModuleResourceFinder(nullptr);
        InstallProgramResourceFinder(nullptr);
    }
};

TEST_F(ModuleBlobTest, LoadsTheDdsResourceThenRcData)
{
    const struct {
        std::int32_t id;
        ArchiveVectorBytes expected;
    } cases[] = {{7, {1, 1}}, {8, {2, 2, 2}}, {9, {3}}};
    for (const auto& c : cases) {
        ModuleResourceBlob blob(c.id, u"common_res.dll");
        // The bytes set here must be replaced by the loaded resource, not appended to.
        blob.SetBytes({0xEE});
        EXPECT_TRUE(blob.LoadFromModule()) << c.id;
        EXPECT_EQ(ArchiveVectorBytes(blob.Bytes().begin(), blob.Bytes().end()), c.expected) << c.id;
    }
}

TEST_F(ModuleBlobTest, MissingModuleOrResourceFailsWithoutTheProgramsOwnResources)
{
    const struct {
        const char16_t* module;
        std::int32_t id;
    } cases[] = {
        {u"missing.dll", 7},    // the program has a resource 7: it must not stand in
        {u"common_res.dll", 6}, // no such id in the module
        {u"", 7},               // no module named at all
    };
    for (const auto& c : cases) {
        ModuleResourceBlob blob(c.id, c.module);
        blob.SetBytes({0xEE});
        EXPECT_FALSE(blob.LoadFromModule()) << crt::ToUtf8(c.module);
        // On failure the blob keeps its previous bytes {0xEE}, so LoadFromModule changes nothing
        // unless it succeeds.
        EXPECT_EQ(ArchiveVectorBytes(blob.Bytes().begin(), blob.Bytes().end()), ArchiveVectorBytes{0xEE});
    }
    // An empty module name is never looked up: it would name the program itself.
    for (const kxi_string& asked : FakeResources::askedModules)
        EXPECT_FALSE(asked.empty());
}

TEST_F(ModuleBlobTest, NoInstalledResourceLayerMeansNoResources)
{
    // Only the module finder is removed first. The module lookup fails while the program finder is
    // still installed, which again shows no fallback.
    InstallModuleResourceFinder(nullptr);
    ModuleResourceBlob blob(7, u"common_res.dll");
    EXPECT_FALSE(blob.LoadFromModule());
    InstallProgramResourceFinder(nullptr);
    // With the program finder also removed, a direct program lookup finds nothing even though id 7
    // exists in the fake program map.
    EXPECT_FALSE(FindProgramResource(kResourceTypeDDS, 7));
}

} // namespace
