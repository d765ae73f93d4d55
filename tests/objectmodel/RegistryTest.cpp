// Class registries and polymorphic records: exact-name look-up in the right
// registry, the record's version handed to the body reader, and refusal of
// a class that no registry knows.

#include <gtest/gtest.h>

#include "objectmodel/ClassRegistry.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"

namespace {

using RegistryBytes = std::vector<std::uint8_t>;

// A scene object whose body is one int32; it remembers the version it was
// read with.
class RegistryTestObject : public DS_IOF_Item {
public:
    // Stores the version the reader passes in, then reads exactly one int32, so the test can check
    // where the reader stops after this body.
    void ReadBody(ArchiveReader ar, std::int32_t storedVersion)
    {
        version = storedVersion;
        value = ar.ReadInt();
    }
    // -1 means no read has happened yet; a successful read replaces it with the section's stored
    // version.
    std::int32_t version = -1;
    std::int32_t value = 0;
};

// A separate type with no body of its own, registered below under the same name as
// RegistryTestObject to show what a second registration of a taken name does.
class RegistryTestOther : public RegistryTestObject {};

// Registered only in the item family, so a look-up of its name through the main registry must
// fail.
class RegistryTestNode : public KXI_IOF_Item {
public:
    void ReadBody(ArchiveReader ar, std::int32_t) { text = ar.ReadWideString(); }
    kxi_string text;
};

// Runs during static initialisation; the && chain stops at the first registration that returns
// false, so each test that relies on these classes asserts g_registered first.
const bool g_registered = RegisterMainClass<RegistryTestObject>(u"RegistryTestObject") &&
                          RegisterMainClass<RegistryTestOther>(u"RegistryTestObject") && // second site: ignored
                          RegisterFamilyClass<RegistryTestNode>(GetItemClassRegistry(), u"RegistryTestNode");

TEST(Registry, ReadsARegisteredRecordWithItsVersion)
{
    ASSERT_TRUE(g_registered);
    // The section carries the class name and version 3, and its body is 41; the trailing 99 lies
    // outside the record and must still be unread afterwards.
    MemoryArchive archive(DocumentWriter().Section(u"RegistryTestObject", 3).Int(41).Int(99).Bytes());
    const std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    const auto* object = dynamic_cast<const RegistryTestObject*>(item.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(dynamic_cast<const RegistryTestOther*>(item.get()), nullptr) << "the first registration stays";
    EXPECT_EQ(object->version, 3);
    EXPECT_EQ(object->value, 41);
    // The second Reader() call on the same archive yields 99, which shows that ReadSceneObject
    // consumed only the section header and the one-int body.
    EXPECT_EQ(archive.Reader().ReadInt(), 99) << "the record ends where its body ends";
}

TEST(Registry, ItemRegistryReadsItsFamily)
{
    MemoryArchive archive(DocumentWriter().Section(u"RegistryTestNode", 1).WideString(u"leaf").Bytes());
    const std::unique_ptr<KXI_IOF_Item> item = ReadItemObject(archive.Reader());
    ASSERT_NE(dynamic_cast<RegistryTestNode*>(item.get()), nullptr);
    EXPECT_EQ(static_cast<RegistryTestNode&>(*item).text, u"leaf");
    // Building an object by name from the item registry alone, with no archive, finds the same
    // registration that ReadItemObject used.
    EXPECT_NE(CreateDefaultByClassName(GetItemClassRegistry(), u"RegistryTestNode"), nullptr);
}

TEST(Registry, UnknownNamesRefuseTheDocumentNamingTheClass)
{
    // Each case names a class that must be refused; throughMain selects ReadSceneObject, which
    // looks in the main registry, or ReadItemObject, which looks in the item registry.
    const struct {
        const char* name;
        const char16_t* className;
        bool throughMain;
    } cases[] = {
        {"differs in letter case", u"registrytestobject", true},
        {"registered in another family", u"RegistryTestNode", true},
        {"main class read as an item", u"RegistryTestObject", false},
        {"empty name", u"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Int(0) supplies a body that a found class could read, so any refusal must come from the
        // name and not from a short archive.
        MemoryArchive archive(DocumentWriter().Section(c.className, 1).Int(0).Bytes());
        try {
            if (c.throughMain)
                ReadSceneObject(archive.Reader());
            else
                ReadItemObject(archive.Reader());
            ADD_FAILURE() << "not refused";
        } catch (const DS_Error& error) {
            // The unknown name is quoted as given, so the empty-name case yields a pair of empty
            // quotes in the message.
            EXPECT_EQ(error.Message(), u"Cannot open file: the document holds an object of unknown class \"" +
                                           kxi_string(c.className) + u"\".");
        }
    }
}

TEST(Registry, QuotesOnlyTheStartOfAHugeUnknownName)
{
    // A name of 100000 'Q' characters and no body, to test how the error message quotes a very
    // long name.
    MemoryArchive archive(DocumentWriter().Section(kxi_string(100000, u'Q'), 1).Bytes());
    try {
        ReadSceneObject(archive.Reader());
        FAIL();
    } catch (const DS_Error& error) {
        // The message stays under 200 characters, yet it still contains a run of Q followed by
        // "...", so the quoted name is cut short.
        EXPECT_LT(error.Message().size(), 200u);
        EXPECT_NE(error.Message().find(u"QQQ..."), kxi_string::npos);
    }
}

TEST(Registry, CreateDefaultByClassNameOnlyFindsItsOwnRegistry)
{
    // A name held only by the main registry is not found through the item registry, and the empty
    // name finds nothing.
    EXPECT_EQ(CreateDefaultByClassName(GetItemClassRegistry(), u"RegistryTestObject"), nullptr);
    EXPECT_EQ(CreateDefaultByClassName(GetItemClassRegistry(), u""), nullptr);
    // Find compares names exactly, so a change of letter case finds nothing, just as the readers
    // refuse it.
    EXPECT_EQ(GetItemClassRegistry().Find(u"registrytestnode"), nullptr);
}

// Tools name objects by the class name documents store: the name a class
// was registered under, whichever registry holds it.
TEST(Registry, StoredClassNamesFollowTheRegistration)
{
    ASSERT_TRUE(g_registered);
    EXPECT_EQ(StoredClassNameOf(typeid(RegistryTestObject)), u"RegistryTestObject");
    EXPECT_EQ(StoredClassNameOf(typeid(RegistryTestNode)), u"RegistryTestNode");
    // A second class under a taken name still knows the name it was given.
    EXPECT_EQ(StoredClassNameOf(typeid(RegistryTestOther)), u"RegistryTestObject");
    // A type that was never registered yields an empty name rather than an error.
    EXPECT_TRUE(StoredClassNameOf(typeid(int)).empty());
}

TEST(Registry, EachAccessorReturnsOneLastingRegistry)
{
    // Each accessor returns the same object on every call, so registrations made at start-up
    // remain visible later.
    EXPECT_EQ(&GetMainClassRegistry(), &GetMainClassRegistry());
    EXPECT_EQ(&GetTimingClassRegistry(), &GetTimingClassRegistry());
    EXPECT_EQ(GetMainClassRegistry().Find(u"RegistryTestObject"), GetMainClassRegistry().Find(u"RegistryTestObject"));
    const auto names = GetMainClassRegistry().Names();
    // Names lists RegistryTestObject once, even though two classes were registered under it.
    EXPECT_EQ(std::count(names.begin(), names.end(), kxi_string(u"RegistryTestObject")), 1);
}

} // namespace
