// Stored forms of plain and compound parameters: bytes made with the
// document writer are read back with the right way of setting, damaged
// counts and truncated records refuse the document, and the writers mirror
// the readers byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objectmodel/DocumentError.h"
#include "objectmodel/ParamRecords.h"
#include "objectmodel/SmartColor.h"
#include "objectmodel/SmartVector.h"
#include "objectmodel/StoredParams.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"

namespace {

// Counts each OnParamChanged notification from any parameter it is attached to.
class CompoundStoredFormCountingControl : public MediaControl {
public:
    void OnParamChanged(MediaControl*) override { ++calls; }
    int calls = 0;
};

// Counts the notifications of several parameters while it lives.
class Watch {
public:
    // Attaches the shared control and remembers the parameter so the destructor can detach it. The
    // tests declare the Watch after the parameters it observes, so it is destroyed first.
    void On(MediaParam& param)
    {
        param.AddControl(&m_control);
        m_params.push_back(&param);
    }
    ~Watch()
    {
        for (MediaParam* param : m_params)
            param->RemoveControl(&m_control);
    }
    // The total across all watched parameters, not per parameter.
    int Calls() const { return m_control.calls; }

private:
    CompoundStoredFormCountingControl m_control;
    std::vector<MediaParam*> m_params;
};

// An archive whose writes go to a DocumentWriter, to compare what the
// parameter writers produce with the bytes the readers take. It reads
// nothing.
class WritingArchive final : public DS_IOF_Virtual {
public:
    void WriteWideString(const kxi_string& text) override { bytes.WideString(text); }
    void WriteInt64(std::int64_t value) override { bytes.Int64(value); }
    void WriteFloat(float value) override { bytes.Float(value); }
    void WriteIntPair(const IntPair& pair) override { bytes.IntPair(pair); }
    // A version is written as a plain int, so it matches DocumentWriter's Int.
    void WriteVersion(std::int32_t value) override { bytes.Int(value); }
    void WriteWord(std::uint16_t value) override { bytes.Word(value); }
    void WriteDword(std::uint32_t value) override { bytes.Dword(value); }
    void WriteByte(std::uint8_t value) override { bytes.Byte(value); }
    void WriteBool(bool value) override { bytes.Bool(value); }
    void WriteLong(std::int32_t value) override { bytes.Long(value); }

    // Every read reports a test failure and leaves its output untouched; a parameter writer that
    // reads would be caught here.
    void ReadModuleBlob(ModuleResourceBlob*) override { Unexpected(); }
    void ReadBlob(ResourceBlob*) override { Unexpected(); }
    void ReadNarrowString(std::string*) override { Unexpected(); }
    void ReadWideString(kxi_string*) override { Unexpected(); }
    void ReadQword(std::uint64_t*) override { Unexpected(); }
    void ReadInt64(std::int64_t*) override { Unexpected(); }
    void ReadFloat(float*) override { Unexpected(); }
    void ReadIntPair(IntPair*) override { Unexpected(); }
    void ReadInt(std::int32_t*) override { Unexpected(); }
    void ReadWord(std::uint16_t*) override { Unexpected(); }
    void ReadDword(std::uint32_t*) override { Unexpected(); }
    void ReadByte(std::uint8_t*) override { Unexpected(); }
    void ReadBool(bool*) override { Unexpected(); }
    void ReadLong(std::int32_t*) override { Unexpected(); }
    void ReadBytes(std::size_t, void*) override { Unexpected(); }
    std::uint64_t BytesRemaining() const override { return 0; }

    // Each call wraps this same archive, so consecutive writes through separate writers append to
    // the same bytes.
    ArchiveWriter Writer() { return ArchiveWriter(*this); }
    DocumentWriter bytes;

private:
    static void Unexpected() { ADD_FAILURE() << "the writing archive was read"; }
};

TEST(CompoundStoredForm, PlainValuesReadDirectlyOrAsChangedValues)
{
    crt::Guid guid;
    guid.Data1 = 0x01234567;
    guid.Data4[7] = 0xEF;
    DocumentWriter writer;
    // Stored in reading order: int, uint, float, three floats for the vector, wide string, then
    // the GUID.
    writer.Long(-7).Dword(4000000000u).Float(2.5f).Float(1).Float(2).Float(3).WideString(u"name").Guid(guid);
    writer.Long(-7).Dword(9); // read again as changed values
    MemoryArchive archive(writer.Bytes());
    ArchiveReader ar = archive.Reader();

    // Starting at -7 makes the later changed-value read of -7 a no-op for notifications.
    MediaParamT<std::int32_t> integer(-7);
    MediaParamT<std::uint32_t> word(0);
    KXI_MediaFloat real;
    MediaParamT<math::Vec3> vector;
    MediaParamT<kxi_string> text;
    MediaParamT<crt::Guid> link;
    Watch watch;
    watch.On(integer);
    watch.On(word);
    watch.On(real);
    watch.On(vector);
    watch.On(text);
    watch.On(link);

    ReadParamValue(ar, integer);
    ReadParamValue(ar, word);
    ReadParamValue(ar, real);
    ReadParamValue(ar, vector);
    ReadParamValue(ar, text);
    ReadParamValue(ar, link);
    // ReadParamValue sets values without notifying controls, so none of the six reads counted.
    EXPECT_EQ(watch.Calls(), 0);
    EXPECT_EQ(integer.value, -7);
    EXPECT_EQ(word.value, 4000000000u);
    EXPECT_EQ(real.value, 2.5f);
    EXPECT_EQ(vector.value.z, 3.0f);
    EXPECT_EQ(text.value, u"name");
    EXPECT_EQ(link.value, guid);

    ReadChangedParamValue(ar, integer); // the same value: nobody is told
    EXPECT_EQ(watch.Calls(), 0);
    // The word goes from 4000000000 to 9, so exactly one notification is counted.
    ReadChangedParamValue(ar, word);
    EXPECT_EQ(watch.Calls(), 1);
    EXPECT_EQ(word.value, 9u);
    EXPECT_EQ(archive.Remaining(), 0u);

    // The writers produce the bytes the readers took (the GUID's 16 bytes
    // come back through its text form).
    WritingArchive out;
    WriteParamValue(out.Writer(), integer);
    // Restores the first stored word so the writes can replay the same sequence the reads took.
    word.StoreValue(4000000000u);
    WriteParamValue(out.Writer(), word);
    WriteParamValue(out.Writer(), real);
    WriteParamValue(out.Writer(), vector);
    WriteParamValue(out.Writer(), text);
    WriteParamValue(out.Writer(), link);
    // The integer and the word are written a second time to mirror the two changed-value reads.
    WriteParamValue(out.Writer(), integer);
    word.StoreValue(9);
    WriteParamValue(out.Writer(), word);
    EXPECT_EQ(out.bytes.Bytes(), writer.Bytes());
}

TEST(CompoundStoredForm, QuadAndRectangleAreStoredDirectly)
{
    DocumentWriter writer;
    // Twelve floats 0.5 to 11.5 fill four corners of three floats each. Corner 1 starts at index 3
    // (3.5), and corner 3's z is index 11 (11.5).
    for (int i = 0; i < 12; ++i)
        writer.Float(static_cast<float>(i) + 0.5f);
    // Read in this order: left, right, top, bottom, centreX, centreY.
    writer.Long(-10).Long(10).Long(-20).Long(20).Long(3).Long(4);
    MemoryArchive archive(writer.Bytes());

    MediaQuad quad;
    MediaRectangle rectangle;
    Watch watch;
    watch.On(quad);
    for (auto& corner : quad.corners)
        watch.On(corner);
    watch.On(rectangle.left);
    watch.On(rectangle.bottom);
    watch.On(rectangle.centreX);

    ReadMediaQuad(archive.Reader(), quad);
    // 12 floats of 4 bytes each are 48 bytes; the quad reads nothing else.
    EXPECT_EQ(archive.Consumed(), 48u);
    ReadMediaRectangle(archive.Reader(), rectangle);
    EXPECT_EQ(archive.Remaining(), 0u);

    // Neither the quad, its corners, nor the watched rectangle parts were notified.
    EXPECT_EQ(watch.Calls(), 0);
    EXPECT_EQ(quad.corners[0].value.x, 0.5f);
    EXPECT_EQ(quad.corners[1].value.x, 3.5f);
    EXPECT_EQ(quad.corners[3].value.z, 11.5f);
    EXPECT_EQ(rectangle.left.value, -10);
    EXPECT_EQ(rectangle.right.value, 10);
    EXPECT_EQ(rectangle.top.value, -20);
    EXPECT_EQ(rectangle.bottom.value, 20);
    EXPECT_EQ(rectangle.centreX.value, 3);
    EXPECT_EQ(rectangle.centreY.value, 4);

    WritingArchive out;
    WriteMediaQuad(out.Writer(), quad);
    WriteMediaRectangle(out.Writer(), rectangle);
    EXPECT_EQ(out.bytes.Bytes(), writer.Bytes());
}

TEST(CompoundStoredForm, HsbColourKeepsTheStoredRgba)
{
    DocumentWriter writer;
    // Hue, saturation and brightness as dwords, then r, g, b and a as floats.
    writer.Dword(120).Dword(100).Dword(100).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f);
    MemoryArchive archive(writer.Bytes());
    SmartColorHSB color;
    ReadColorHSB(archive.Reader(), color);
    EXPECT_EQ(color.hue.value, 120u);
    EXPECT_EQ(color.saturation.value, 100u);
    // Not recomputed: the stored colour stands until a part changes.
    EXPECT_EQ(color.r, 0.1f);
    EXPECT_EQ(color.a, 0.4f);
    // Setting a part recomputes rgb from hue 120, saturation 100 and brightness 100, giving green:
    // r 0 and g 1.
    color.brightness.SetValue(100, nullptr);
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 1.0f);

    WritingArchive out;
    // Puts back the stored rgba that the recompute replaced, so the writer's output can match the
    // original bytes.
    color.r = 0.1f;
    color.g = 0.2f;
    color.b = 0.3f;
    color.a = 0.4f;
    WriteColorHSB(out.Writer(), color);
    EXPECT_EQ(out.bytes.Bytes(), writer.Bytes());
}

TEST(CompoundStoredForm, ColourSequenceReplacesItsListAndSetsTransparency)
{
    DocumentWriter writer;
    // A leading int, a count of three colours, colorMode 2, randomPick 1, then transparency 50.
    writer.Int(1).Count(3).Dword(0x0000FF).Dword(0x00FF00).Dword(0xFF0000).Long(2).Long(1).Dword(50);
    MemoryArchive archive(writer.Bytes());

    ColorSequenceParams params;
    Watch plain, transparency;
    plain.On(params.colorMode);
    plain.On(params.randomPick);
    plain.On(params.colors);
    transparency.On(params.transparency);

    ReadColorSequenceParams(archive.Reader(), params);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(params.colors.value, (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(params.colorMode.value, 2);
    EXPECT_EQ(params.randomPick.value, 1);
    // The list, mode and pick are set silently, but transparency notifies once. The stored 50
    // reads back as Scaled() 127.
    EXPECT_EQ(plain.Calls(), 0);
    EXPECT_EQ(transparency.Calls(), 1);
    EXPECT_EQ(params.transparency.Scaled(), 127);

    WritingArchive out;
    WriteColorSequenceParams(out.Writer(), params);
    EXPECT_EQ(out.bytes.Bytes(), writer.Bytes());
}

TEST(CompoundStoredForm, ColourSequenceWithAnEmptyList)
{
    DocumentWriter writer;
    // A zero colour count is accepted and still reads the mode, pick and transparency that follow.
    writer.Int(1).Count(0).Long(0).Long(0).Dword(0);
    MemoryArchive archive(writer.Bytes());
    ColorSequenceParams params;
    Watch transparency;
    transparency.On(params.transparency);
    ReadColorSequenceParams(archive.Reader(), params);
    EXPECT_TRUE(params.colors.value.empty());
    EXPECT_EQ(transparency.Calls(), 0); // 0 was already the value
}

TEST(CompoundStoredForm, DamagedRecordsRefuseTheDocument)
{
    struct Case {
        const char* name;
        DocumentWriter bytes;
        void (*read)(ArchiveReader);
    };
    auto readColours = [](ArchiveReader ar) {
        ColorSequenceParams params;
        ReadColorSequenceParams(ar, params);
    };
    auto readQuad = [](ArchiveReader ar) {
        MediaQuad quad;
        ReadMediaQuad(ar, quad);
    };
    auto readGroup = [](ArchiveReader ar) {
        PercentParamGroup group;
        ReadPercentParamGroup(ar, group);
    };
    std::vector<Case> cases;
    // A million colours with only one dword left must be refused, not read.
    cases.push_back({"colour count beyond the bytes", DocumentWriter().Int(1).Int(1000000).Dword(1), readColours});
    // A negative count is refused even though enough bytes follow for the rest of the record.
    cases.push_back({"negative colour count", DocumentWriter().Int(1).Int(-1).Long(0).Long(0).Dword(0), readColours});
    // The largest positive int as a count, with no bytes left at all.
    cases.push_back({"huge colour count", DocumentWriter().Int(1).Int(0x7FFFFFFF), readColours});
    // Three of the quad's twelve floats.
    cases.push_back({"quad cut short", DocumentWriter().Float(1).Float(2).Float(3), readQuad});
    // The group stops after two of its dwords.
    cases.push_back({"group cut short", DocumentWriter().Int(1).Dword(1).Dword(2), readGroup});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MemoryArchive archive(test.bytes.Bytes());
        // Each read builds its own record inside the lambda, so only the thrown DS_Error is
        // observed.
        EXPECT_THROW(test.read(archive.Reader()), DS_Error);
    }
}

TEST(CompoundStoredForm, PercentRecordsNotifyOnlyDifferingValues)
{
    DocumentWriter quadBytes;
    quadBytes.Dword(0).Dword(100).Dword(25).Dword(0); // only the third differs
    DocumentWriter groupBytes;
    // A leading int, then the group's dwords. Only the second, 5, differs from the defaults, so
    // one notification is expected.
    groupBytes.Int(99).Dword(0).Dword(5).Dword(100).Dword(100).Dword(0).Dword(0).Dword(1);

    PercentParamQuad quad;
    PercentParamGroup group;
    Watch quadWatch, groupWatch;
    for (auto& percent : quad.percents)
        quadWatch.On(percent);
    for (auto& percent : group.percents)
        groupWatch.On(percent);

    MemoryArchive quadArchive(quadBytes.Bytes());
    ReadPercentParamQuad(quadArchive.Reader(), quad);
    EXPECT_EQ(quadWatch.Calls(), 1);
    // A stored percent of 25 reads as 0.25 through Scaled(), and 5 below as 0.05.
    EXPECT_FLOAT_EQ(quad.percents[2].Scaled(), 0.25f);

    MemoryArchive groupArchive(groupBytes.Bytes());
    ReadPercentParamGroup(groupArchive.Reader(), group);
    EXPECT_EQ(groupWatch.Calls(), 1);
    EXPECT_EQ(group.tag, 1); // the stored int is not kept
    EXPECT_FLOAT_EQ(group.percents[1].Scaled(), 0.05f);
    EXPECT_EQ(groupArchive.Remaining(), 0u);

    WritingArchive out;
    WritePercentParamQuad(out.Writer(), quad);
    // Only the quad's writer is compared against its bytes.
    EXPECT_EQ(out.bytes.Bytes(), quadBytes.Bytes());
}

// A small polymorphic node for the handle vector: a section header and an id.
struct TestNode {
    virtual ~TestNode() = default;
    std::int32_t id = 0;
};

// Reads the header and the id before checking the class name. A record of another class is
// therefore fully consumed, and the following record still starts at the right place.
std::unique_ptr<TestNode> ReadTestNode(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    const std::int32_t id = ar.ReadInt();
    if (header.className != u"TestNode")
        return nullptr; // a record that yields no object
    auto node = std::make_unique<TestNode>();
    node->id = id;
    return node;
}

TEST(CompoundStoredForm, NodeVectorAppendsAHandlePerRecord)
{
    DocumentWriter writer;
    // Three records: TestNode 7, Other 8, TestNode 9. The middle one yields nullptr.
    writer.Count(3).Section(u"TestNode", 1).Int(7).Section(u"Other", 1).Int(8).Section(u"TestNode", 1).Int(9);
    MemoryArchive archive(writer.Bytes());

    KXI_SmartVectorPtr<TestNode> nodes;
    EXPECT_EQ(nodes.selected.value, -1);
    nodes.Append(MakeSafePtr<TestNode>()); // reading appends after what is there
    Watch watch;
    watch.On(nodes);
    ReadSmartVectorPtr(archive.Reader(), nodes, ReadTestNode);

    // One notification per appended record, including the record that produced no object.
    EXPECT_EQ(watch.Calls(), 3);
    ASSERT_EQ(nodes.value.size(), 4u);
    EXPECT_EQ(nodes.value[1]->id, 7);
    // A record that yields no object still gets a handle. That handle is empty but not null, so
    // the vector keeps one slot per stored record.
    EXPECT_TRUE(nodes.value[2].IsEmpty());
    EXPECT_FALSE(nodes.value[2].IsNull());
    EXPECT_EQ(nodes.value[3]->id, 9);
    // The undo state's current value matches the vector after reading.
    EXPECT_EQ(nodes.undo.Current(), nodes.value);

    WritingArchive out;
    int saved = 0;
    // The element writer is called for each of the 4 handles. Because it writes nothing here, the
    // output is only the count.
    WriteSmartVectorPtr(out.Writer(), nodes, [&](ArchiveWriter, const DS_SafePtr<TestNode>&) { ++saved; });
    EXPECT_EQ(saved, 4);
    EXPECT_EQ(out.bytes.Bytes(), DocumentWriter().Count(4).Bytes());
}

TEST(CompoundStoredForm, NodeVectorCountIsCheckedBeforeReading)
{
    DocumentWriter writer;
    writer.Count(1000).Section(u"TestNode", 1).Int(7);
    MemoryArchive archive(writer.Bytes());
    KXI_SmartVectorPtr<TestNode> nodes;
    int reads = 0;
    EXPECT_THROW(ReadSmartVectorPtr(archive.Reader(), nodes,
                                    [&](ArchiveReader ar) {
                                        ++reads;
                                        return ReadTestNode(ar);
                                    }),
                 DS_Error);
    // The reader was never called and nothing was appended, so the count of 1000 is checked
    // against the remaining bytes before any record is read.
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(nodes.value.empty());
}

} // namespace
