// KXI_SmartTiming (the timeline kind of an object and its cache), the
// timing registry, the stored records, and the legacy DS_TimeLineControl.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "objectmodel/ClassRegistry.h"
#include "render/timing/TimelineDepended.h"
#include "render/timing/Timelines.h"
#include "render/timing/TimingLegacy.h"
#include "tests/render/timing/TimingTestSupport.h"

using namespace timing_test;

namespace {

// Predicate that a timeline is of class T or derives from it, via dynamic_cast; a null pointer
// gives false. It is passed as a plain function in the case tables below.
template <class T>
bool Is(const KXI_Timing* timeline)
{
    return dynamic_cast<const T*>(timeline) != nullptr;
}

// Records the timeline that was current when the selector's observers ran.
class SelectorWatch final : public MediaControlT<MediaParam> {
public:
    // Binding adds nothing to seen; only later selector notices do, as the single entry checked
    // after one SetValue shows.
    explicit SelectorWatch(KXI_SmartTiming& timing) : m_timing(timing) { BindWithoutNotice(&timing); }
    // Stores the current timeline at notice time, so a test can tell whether the switch came
    // before the observers ran.
    void OnParamChanged(MediaControl*) override { seen.push_back(m_timing.CurrentTimeline()); }
    std::vector<KXI_Timing*> seen;

private:
    // Held by reference: the watch must not outlive the timing it watches.
    KXI_SmartTiming& m_timing;
};

// A new timing has selector continuous, clock mode 0 and no flags, and builds only the timeline of
// slot 0.
TEST(SmartTiming, StartsWithACachedContinuousTimeline)
{
    KXI_SmartTiming timing;
    EXPECT_EQ(timing.Selector(), KXI_SmartTiming::kContinuous);
    ASSERT_TRUE(Is<KXI_ContinuesTimeLine>(timing.CurrentTimeline()));
    EXPECT_EQ(timing.CachedTimeline(0), timing.CurrentTimeline());
    // Kinds 1 up to kKindCount - 1 get no timeline until chosen.
    for (int kind = 1; kind < KXI_SmartTiming::kKindCount; ++kind)
        EXPECT_EQ(timing.CachedTimeline(kind), nullptr);
    EXPECT_EQ(timing.clockMode.value, 0);
    EXPECT_EQ(timing.flags, 0);
}

TEST(SmartTiming, ASelectorChangeSwitchesToTheCachedTimelineOfTheKind)
{
    KXI_SmartTiming timing;
    KXI_Timing* continuous = timing.CurrentTimeline();
    SelectorWatch watch(timing);

    // Defaults are set before the switch, since a random timeline takes them only when it is
    // created: 0.25 s gives 25 and 3.0 s gives 300.
    timing.defaultFadeIn = 0.25f;
    timing.defaultOnLength = 3.0f;
    timing.SetValue(KXI_SmartTiming::kRandom, nullptr);
    auto* random = dynamic_cast<KXI_RandomTimeLine*>(timing.CurrentTimeline());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(timing.CachedTimeline(KXI_SmartTiming::kRandom), random);
    EXPECT_EQ(random->fadeIn.value, 25u) << "a new random timeline takes the timing's defaults";
    EXPECT_EQ(random->onLength.min.value, 300u);
    EXPECT_EQ(watch.seen, std::vector<KXI_Timing*>{random}) << "observers are told after the switch";

    // Advancing gives the random timeline a state of its own, to tell the cached instance from a
    // fresh one.
    random->Advance(0.125f);
    timing.SetValue(KXI_SmartTiming::kContinuous, nullptr);
    EXPECT_EQ(timing.CurrentTimeline(), continuous);
    timing.SetValue(KXI_SmartTiming::kRandom, nullptr);
    EXPECT_EQ(timing.CurrentTimeline(), random) << "a kind chosen again finds its cached timeline";
    EXPECT_FLOAT_EQ(random->LocalClock(), 0.125f) << "with its running state";

    // Indexed by selector value: 0 continuous, 1 random, 2 manual, 3 depended.
    const std::function<bool(const KXI_Timing*)> kindOf[] = {Is<KXI_ContinuesTimeLine>, Is<KXI_RandomTimeLine>,
                                                             Is<KXI_ManualTimeLine>, Is<KXI_DependedTimeLine>};
    for (int kind = 0; kind < KXI_SmartTiming::kKindCount; ++kind) {
        // SetChangedValue switches the same way as SetValue.
        timing.SetChangedValue(kind, nullptr);
        EXPECT_TRUE(kindOf[kind](timing.CurrentTimeline())) << "kind " << kind;
    }
}

TEST(SmartTiming, QuietOrDirectSelectorWritesSwitchNothing)
{
    KXI_SmartTiming timing;
    KXI_Timing* continuous = timing.CurrentTimeline();
    // QuietSet and StoreValue change only the selector value; neither builds nor switches a
    // timeline.
    timing.QuietSet(KXI_SmartTiming::kManual);
    EXPECT_EQ(timing.CurrentTimeline(), continuous);
    timing.StoreValue(KXI_SmartTiming::kRandom);
    EXPECT_EQ(timing.CurrentTimeline(), continuous);
    EXPECT_EQ(timing.CachedTimeline(KXI_SmartTiming::kRandom), nullptr);
}

TEST(SmartTiming, ASelectorOutsideTheKindsKeepsTheCurrentTimeline)
{
    KXI_SmartTiming timing;
    KXI_Timing* continuous = timing.CurrentTimeline();
    SelectorWatch watch(timing);
    // 4 is one past the last kind; -1 and 1000 lie far outside.
    for (int selector : {4, -1, 1000}) {
        timing.SetValue(selector, nullptr);
        EXPECT_EQ(timing.CurrentTimeline(), continuous);
        EXPECT_EQ(timing.CachedTimeline(selector), nullptr);
    }
    EXPECT_EQ(watch.seen.size(), 3u) << "the observers are still told";
    EXPECT_TRUE(KXI_SmartTiming::ClassNameOfKind(4).empty());

    // The selector is 1000 from the loop, so SetTimeline has no slot to fill but still makes the
    // timeline current.
    timing.SetTimeline(std::make_unique<KXI_ManualTimeLine>());
    EXPECT_TRUE(Is<KXI_ManualTimeLine>(timing.CurrentTimeline())) << "installed, though no cache slot takes it";
}

TEST(SmartTiming, ACopySharesTheTimelines)
{
    // Held by unique_ptr so the original can be destroyed while the copy lives on.
    auto original = std::make_unique<KXI_SmartTiming>();
    original->SetValue(KXI_SmartTiming::kRandom, nullptr);
    original->clockMode.QuietSet(2);
    original->flags = 0x21;
    original->defaultOnLength = 4.0f;
    original->lastGlobalTime = 7.0f;
    original->objectClock = 3.5f;

    // The copy takes the original's handles, so both point at the same timeline objects.
    KXI_SmartTiming copy(*original);
    EXPECT_EQ(copy.Selector(), KXI_SmartTiming::kRandom);
    EXPECT_EQ(copy.clockMode.value, 2);
    EXPECT_EQ(copy.flags, 0x21);
    EXPECT_EQ(copy.defaultOnLength, 4.0f);
    EXPECT_EQ(copy.lastGlobalTime, 7.0f);
    EXPECT_EQ(copy.objectClock, 3.5f);
    EXPECT_EQ(copy.CurrentTimeline(), original->CurrentTimeline());
    EXPECT_EQ(copy.CachedTimeline(0), original->CachedTimeline(0));
    EXPECT_EQ(copy.CurrentHandle().UseCount(), 4) << "current and cache handles of both timings";

    copy.CurrentTimeline()->Advance(0.125f);
    EXPECT_FLOAT_EQ(original->CurrentTimeline()->LocalClock(), 0.125f) << "one timeline, driven through the copy";

    original.reset();
    copy.CurrentTimeline()->Advance(0.25f); // still alive through the copy's handles
    EXPECT_FLOAT_EQ(copy.CurrentTimeline()->LocalClock(), 0.25f);
    // Only the copy's current handle and its kRandom cache slot remain.
    EXPECT_EQ(copy.CurrentHandle().UseCount(), 2);
}

TEST(SmartTiming, SetTimelineFillsTheCacheSlotOfTheCurrentKind)
{
    KXI_SmartTiming timing;
    // StoreValue sets the selector to manual without building a manual timeline, leaving its slot
    // for SetTimeline.
    timing.StoreValue(KXI_SmartTiming::kManual);
    auto manual = std::make_unique<KXI_ManualTimeLine>();
    KXI_Timing* raw = manual.get();
    timing.SetTimeline(std::move(manual));
    EXPECT_EQ(timing.CurrentTimeline(), raw);
    EXPECT_EQ(timing.CachedTimeline(KXI_SmartTiming::kManual), raw);
    // Two owners: the current handle and the kManual cache slot.
    EXPECT_EQ(timing.CurrentHandle().UseCount(), 2);

    timing.SetTimeline(nullptr);
    EXPECT_EQ(timing.CurrentTimeline(), raw) << "nothing to install changes nothing";
}

// ---- registry -------------------------------------------------------------

TEST(TimingRegistry, HoldsTheFourTimelinesUnderTheirExactNames)
{
    // Names must return exactly these four, in this order.
    const std::vector<kxi_string> expected = {u"KXI_ContinuesTimeLine", u"KXI_DependedTimeLine",
                                              u"KXI_ManualTimeLine", u"KXI_RandomTimeLine"};
    EXPECT_EQ(GetTimingClassRegistry().Names(), expected);

    EXPECT_TRUE(Is<KXI_ContinuesTimeLine>(CreateObjectByClassName(u"KXI_ContinuesTimeLine").get()));
    EXPECT_TRUE(Is<KXI_RandomTimeLine>(CreateObjectByClassName(u"KXI_RandomTimeLine").get()));
    EXPECT_TRUE(Is<KXI_ManualTimeLine>(CreateObjectByClassName(u"KXI_ManualTimeLine").get()));
    EXPECT_TRUE(Is<KXI_DependedTimeLine>(CreateObjectByClassName(u"KXI_DependedTimeLine").get()));
    // Lookups match whole names with exact case; the base KXI_Timing, the owner KXI_SmartTiming
    // and the legacy DS_TimeLineControl are not registered, nor is the spelling Continuous for the
    // registered Continues.
    for (std::u16string_view name : {u"", u"KXI_ContinuousTimeLine", u"kxi_randomtimeline", u"KXI_Timing",
                                     u"KXI_SmartTiming", u"DS_TimeLineControl"})
        EXPECT_EQ(CreateObjectByClassName(name), nullptr);
}

// ---- the stored record ----------------------------------------------------

struct RecordCase {
    // Label printed when the class check fails.
    const char* what;
    // Selector written in the header; it need not match the record that follows.
    std::int32_t selector;
    // Appends the timeline's own record after the header.
    std::function<void(DocumentWriter&)> writeTimeline;
    // Checks the class of the timeline left current after reading.
    std::function<bool(const KXI_Timing*)> isExpectedClass;
};

class SmartTimingRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SmartTimingRecord, ReadsTheTimelineAsCurrentAndResetsIt)
{
    const RecordCase& c = GetParam();
    DocumentWriter w;
    // Header with the case's selector, clock mode 2 and flags 0x21.
    SmartTimingHeader(w, c.selector, 2, 0x21);
    c.writeTimeline(w);
    // Four bytes after the record, hence Remaining 4 below.
    w.Int(0x7777); // what follows the record stays unread

    KXI_SmartTiming timing;
    KXI_Timing* constructed = timing.CurrentTimeline();
    SelectorWatch watch(timing);
    MemoryArchive archive(w.Bytes());
    timing.Read(archive.Reader());

    EXPECT_EQ(archive.Remaining(), 4u);
    EXPECT_EQ(timing.Selector(), c.selector);
    EXPECT_EQ(timing.clockMode.value, 2);
    EXPECT_EQ(timing.flags, 0x21);
    EXPECT_TRUE(watch.seen.empty()) << "the selector is stored directly";
    EXPECT_TRUE(c.isExpectedClass(timing.CurrentTimeline())) << c.what;
    EXPECT_NE(timing.CurrentTimeline(), constructed);
    // The constructed continuous timeline keeps slot 0 in every case, the continuous one included,
    // while the read one is current.
    EXPECT_EQ(timing.CachedTimeline(0), constructed) << "reading sets only the current timeline";
    // Read resets the new timeline, so its clock starts at 0.
    EXPECT_EQ(timing.CurrentTimeline()->LocalClock(), 0.0f);
}

// In the last case the timeline's class follows the record, not the selector: selector 1 with a
// continuous record yields a continuous timeline while the selector stays 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SmartTimingRecord,
    ::testing::Values(
        RecordCase{"continuous", 0, [](DocumentWriter& w) { ContinuousRecord(w); }, Is<KXI_ContinuesTimeLine>},
        RecordCase{"random", 1, [](DocumentWriter& w) { RandomRecord(w, {}); }, Is<KXI_RandomTimeLine>},
        RecordCase{"manual", 2, [](DocumentWriter& w) { ManualRecord(w, 500, {{1, 2, 1, 2}}); },
                   Is<KXI_ManualTimeLine>},
        RecordCase{"depended", 3, [](DocumentWriter& w) { DependedRecord(w, 2, TestGuid(5)); },
                   Is<KXI_DependedTimeLine>},
        RecordCase{"a selector that does not match the record", 1,
                   [](DocumentWriter& w) { ContinuousRecord(w); }, Is<KXI_ContinuesTimeLine>}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Two timings read one after the other from one archive, each Read taking exactly its own bytes.
TEST(SmartTimingRecord, ThePlayersOwnSceneTimingsRead)
{
    DocumentWriter w;
    SmartTimingHeader(w, 0, 0, 1);
    ContinuousRecord(w);
    SmartTimingHeader(w, 1, 0, 0);
    RandomLengths lengths;
    // No off time and 0.5 s on.
    lengths.offMin = lengths.offMax = 0;
    lengths.onMin = lengths.onMax = 50;
    RandomRecord(w, lengths);
    MemoryArchive archive(w.Bytes());

    KXI_SmartTiming first;
    first.Read(archive.Reader());
    EXPECT_EQ(first.flags, 1);
    EXPECT_TRUE(Is<KXI_ContinuesTimeLine>(first.CurrentTimeline()));

    KXI_SmartTiming second;
    second.Read(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);
    auto* random = dynamic_cast<KXI_RandomTimeLine*>(second.CurrentTimeline());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->GetState(), kTimingOff);
    EXPECT_FLOAT_EQ(random->CurrentOnLength(), 0.5f) << "drawn by the reset after reading";
    // 0.5 s on plus 0.5 s for each default fade.
    EXPECT_FLOAT_EQ(random->GetLength(), 1.5f);
}

struct BadRecordCase {
    const char* what;
    // Writes whatever follows a valid header in place of a good timeline record.
    std::function<void(DocumentWriter&)> writeTimeline;
};

class SmartTimingBadRecord : public ::testing::TestWithParam<BadRecordCase> {};

// A refused record must throw DS_Error and leave the constructed timeline current.
TEST_P(SmartTimingBadRecord, IsRefused)
{
    DocumentWriter w;
    SmartTimingHeader(w, 0, 0, 0);
    GetParam().writeTimeline(w);
    KXI_SmartTiming timing;
    KXI_Timing* constructed = timing.CurrentTimeline();
    MemoryArchive archive(w.Bytes());
    EXPECT_THROW(timing.Read(archive.Reader()), DS_Error) << GetParam().what;
    EXPECT_EQ(timing.CurrentTimeline(), constructed) << "a refused record installs nothing";
}

// The cases: a class name not registered, a registered name in other case, no record at all, a
// random body cut off after one dword, a continuous section with nothing after it, and a manual
// record claiming a million intervals with no bytes behind them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartTimingBadRecord,
    ::testing::Values(
        BadRecordCase{"unknown class", [](DocumentWriter& w) { w.Section(u"KXI_FancyTimeLine", 1); }},
        BadRecordCase{"name in another case", [](DocumentWriter& w) { w.Section(u"kxi_ContinuesTimeLine", 1); }},
        BadRecordCase{"no timeline at all", [](DocumentWriter&) {}},
        BadRecordCase{"truncated random body", [](DocumentWriter& w) { w.Section(u"KXI_RandomTimeLine", 1).Dword(5); }},
        BadRecordCase{"missing KXI_Timing section", [](DocumentWriter& w) { w.Section(u"KXI_ContinuesTimeLine", 1); }},
        BadRecordCase{"interval count beyond the bytes",
                      [](DocumentWriter& w) { w.Section(u"KXI_ManualTimeLine", 1).Dword(100).Int(1000000); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- the legacy record ----------------------------------------------------

DocumentWriter& LegacyRecord(DocumentWriter& w, std::int32_t version, std::int32_t kind, std::int32_t clockMode,
                             std::uint32_t period)
{
    // Legacy layout: kind and clock mode, four lengths and two fades in hundredths, two intervals,
    // then the period only from version 2 on.
    w.Section(u"DS_TimeLineControl", version).Long(kind).Long(clockMode);
    w.Dword(10).Dword(20).Dword(30).Dword(40); // off min, off max, on min, on max
    w.Dword(60).Dword(70);                     // fade-in, fade-out
    Intervals(w, {{0.5f, 1.5f, 1.0f, 1.0f}, {2.0f, 3.0f, 2.5f, 2.5f}});
    // Versions 0 and 1 end after the intervals.
    if (version >= 2)
        w.Dword(period);
    return w;
}

TEST(LegacyTiming, AManualRecordBecomesAManualTimeline)
{
    DocumentWriter w;
    // Period 500 hundredths, read back below as 5 s.
    LegacyRecord(w, 2, DS_TimeLineControl::kManual, 2, 500);
    MemoryArchive archive(w.Bytes());
    KXI_SmartTiming timing;
    ReadLegacyTiming(archive.Reader(), timing);
    EXPECT_EQ(archive.Remaining(), 0u);

    EXPECT_EQ(timing.Selector(), KXI_SmartTiming::kManual);
    EXPECT_EQ(timing.clockMode.value, 2);
    // The clock mode reaches its undo copy too.
    EXPECT_EQ(timing.clockMode.undo.Current(), 2);
    auto* manual = dynamic_cast<KXI_ManualTimeLine*>(timing.CurrentTimeline());
    ASSERT_NE(manual, nullptr);
    // The legacy path fills the kind's cache slot, unlike reading a current record, which sets
    // only the current timeline.
    EXPECT_EQ(timing.CachedTimeline(KXI_SmartTiming::kManual), manual);
    EXPECT_FLOAT_EQ(manual->period.Scaled(), 5.0f);
    ASSERT_EQ(manual->intervals.Size(), 2u);
    EXPECT_EQ(*manual->intervals.begin(), (TimeInterval{0.5f, 1.5f, 1.0f, 1.0f}));
}

TEST(LegacyTiming, ARandomRecordBecomesARandomTimelineWithTheRecordsLengths)
{
    DocumentWriter w;
    LegacyRecord(w, 2, DS_TimeLineControl::kRandom, 0, 1000);
    MemoryArchive archive(w.Bytes());
    KXI_SmartTiming timing;
    ReadLegacyTiming(archive.Reader(), timing);

    EXPECT_EQ(timing.Selector(), KXI_SmartTiming::kRandom);
    auto* random = dynamic_cast<KXI_RandomTimeLine*>(timing.CurrentTimeline());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->offLength.min.value, 10u);
    EXPECT_EQ(random->offLength.max.value, 20u);
    EXPECT_EQ(random->onLength.min.value, 30u);
    EXPECT_EQ(random->onLength.max.value, 40u);
    EXPECT_EQ(random->onLength.max.undo.Current(), 40u);
    EXPECT_EQ(random->fadeIn.value, 60u) << "the record's fade, not the timing's default";
    EXPECT_FLOAT_EQ(random->fadeOut.Scaled(), 0.7f);
    // The record's on bounds of 30 and 40 do not redraw the current on length.
    EXPECT_FLOAT_EQ(random->CurrentOnLength(), 1.0f) << "drawn at construction from the default 100/100";
}

// One legacy case: record version, kind written, expected class, and whether the constructed
// timeline is replaced.
struct LegacyKindCase {
    std::int32_t version;
    std::int32_t kind;
    std::function<bool(const KXI_Timing*)> isExpectedClass;
    bool replacesTheConstructedTimeline;
};

class LegacyTimingKind : public ::testing::TestWithParam<LegacyKindCase> {};

TEST_P(LegacyTimingKind, InstallsTheTimelineOfItsKind)
{
    const LegacyKindCase& c = GetParam();
    DocumentWriter w;
    LegacyRecord(w, c.version, c.kind, 1, 700);
    w.Byte(0xAB); // the byte after the record stays unread
    MemoryArchive archive(w.Bytes());
    KXI_SmartTiming timing;
    KXI_Timing* constructed = timing.CurrentTimeline();
    ReadLegacyTiming(archive.Reader(), timing);
    EXPECT_EQ(archive.Remaining(), 1u) << "version " << c.version << " reads exactly its fields";
    EXPECT_EQ(timing.Selector(), c.kind);
    EXPECT_EQ(timing.clockMode.value, 1);
    EXPECT_TRUE(c.isExpectedClass(timing.CurrentTimeline()));
    // Kind 0 still builds a new continuous timeline; kinds outside 0 to 2 keep the constructed
    // one.
    EXPECT_EQ(timing.CurrentTimeline() != constructed, c.replacesTheConstructedTimeline);
    if (auto* manual = dynamic_cast<KXI_ManualTimeLine*>(timing.CurrentTimeline())) {
        // Before version 2 no period is stored, so it stays at 1000 hundredths, 10 s.
        EXPECT_EQ(manual->period.value, c.version >= 2 ? 700u : 1000u);
    }
}

// Versions 0 and 1 read only as far as their fields go; kinds 3 and -5 fall back to the
// constructed continuous timeline while the selector still takes the written kind.
INSTANTIATE_TEST_SUITE_P(Kinds, LegacyTimingKind,
                         ::testing::Values(LegacyKindCase{2, 0, Is<KXI_ContinuesTimeLine>, true},
                                           LegacyKindCase{2, 1, Is<KXI_RandomTimeLine>, true},
                                           LegacyKindCase{2, 2, Is<KXI_ManualTimeLine>, true},
                                           LegacyKindCase{1, 2, Is<KXI_ManualTimeLine>, true},
                                           LegacyKindCase{0, 1, Is<KXI_RandomTimeLine>, true},
                                           LegacyKindCase{2, 3, Is<KXI_ContinuesTimeLine>, false},
                                           LegacyKindCase{2, -5, Is<KXI_ContinuesTimeLine>, false}));

// ---- writing mirrors reading ----------------------------------------------

std::vector<std::uint8_t> Saved(const DS_IOF_Item& item)
{
    // Saves the item into a recording archive and returns the bytes written.
    RecordingArchive archive;
    item.Save(archive.Writer());
    return archive.writer.Bytes();
}

// Each save must equal, byte for byte, what the writer helpers used by the reading tests produce.
TEST(TimingSave, WritesTheRecordsItReads)
{
    KXI_SmartTiming timing;
    timing.SetValue(KXI_SmartTiming::kManual, nullptr);
    timing.clockMode.QuietSet(2);
    timing.flags = 1;
    // SetValue(kManual) made the current timeline a manual one, so the static_cast holds.
    auto& manual = static_cast<KXI_ManualTimeLine&>(*timing.CurrentTimeline());
    manual.period.QuietSet(750);
    manual.intervals.Insert({1, 2, 1.25f, 1.75f});
    DocumentWriter expected;
    SmartTimingHeader(expected, 2, 2, 1);
    ManualRecord(expected, 750, {{1, 2, 1.25f, 1.75f}});
    EXPECT_EQ(Saved(timing), expected.Bytes());

    KXI_RandomTimeLine random;
    // Only offMax differs; the other RandomLengths fields must match the timeline's defaults for
    // the bytes to agree.
    random.offLength.max.QuietSet(300);
    RandomLengths lengths;
    lengths.offMax = 300;
    DocumentWriter randomBytes;
    RandomRecord(randomBytes, lengths);
    EXPECT_EQ(Saved(random), randomBytes.Bytes());

    KXI_DependedTimeLine depended;
    depended.link.StoreValue(TestGuid(9));
    depended.mode.StoreValue(1);
    DocumentWriter dependedBytes;
    DependedRecord(dependedBytes, 2, TestGuid(9));
    EXPECT_EQ(Saved(depended), dependedBytes.Bytes());

    KXI_ContinuesTimeLine continuous;
    DocumentWriter continuousBytes;
    ContinuousRecord(continuousBytes);
    EXPECT_EQ(Saved(continuous), continuousBytes.Bytes());
}

// A legacy record read and saved again must give back the same bytes, version 2 period included.
TEST(TimingSave, TheLegacyRecordRoundTrips)
{
    DocumentWriter w;
    LegacyRecord(w, 2, DS_TimeLineControl::kManual, 1, 900);
    MemoryArchive archive(w.Bytes());
    DS_TimeLineControl record;
    record.Read(archive.Reader());
    EXPECT_EQ(Saved(record), w.Bytes());
}

} // namespace
