/*
 * Turns the sound items of a scene document into playback: WAV and MP3 descriptions are read from
 * and written to archives, and each DS_Sound render object owns a clone of its description and
 * calls Start on it when made. Start builds a sound buffer from the document's WAV resource or a
 * filter graph from the MP3 bytes, and each Animate of an enabled object calls Update, which
 * starts and stops playback following the state of the timing's current timeline. The level
 * functions map the stored 0..100 volume and pan into device units, and the two classes are
 * registered by name at static initialisation.
 */
#include "player/SoundObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "objectmodel/ClassRegistry.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/RiffWave.h"
#include "platform/crt/WideString.h"
#include "player/AudioPlaylist.h"
#include "player/SoundDevice.h"
#include "render/resources/DocResManager.h"
#include "render/timing/Timelines.h"
#include "render/timing/TimingSmart.h"

namespace {

// Module named by the link of the preview image every sound item shows.
constexpr char16_t kSharedModule[] = u"common_res.dll";
constexpr std::uint32_t kHundredthsPerSecond = 100;

// A NaN cannot be ordered by std::clamp, so it maps to the low end of the range.
LONG ClampLevel(double millibels, LONG low, LONG high)
{
    if (std::isnan(millibels))
        return low;
    return static_cast<LONG>(std::clamp(millibels, double(low), double(high)));
}

// Whole seconds of an old timing record in hundredths, saturating.
std::uint32_t LegacySecondsToHundredths(std::uint32_t seconds)
{
    // Done in 64 bits: 5 seconds gives 500, while 50,000,000 seconds would give 5,000,000,000 and
    // saturates at the 32-bit maximum.
    const std::uint64_t hundredths = std::uint64_t(seconds) * kHundredthsPerSecond;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(hundredths, std::numeric_limits<std::uint32_t>::max()));
}

// The timeline an old DS_Sound_Ctrl record asks for, or null.
std::unique_ptr<KXI_Timing> LegacySoundTimeline(std::int32_t kind, std::uint32_t first, std::uint32_t second)
{
    // Only the continuous and random kinds get a timeline; any other kind gives null.
    if (kind == KXI_SmartTiming::kContinuous)
        return std::make_unique<KXI_ContinuesTimeLine>();
    if (kind != KXI_SmartTiming::kRandom)
        return nullptr;
    // The random timeline is made through the class registry by name, and its off-length limits
    // take the two old values in hundredths.
    std::unique_ptr<KXI_Timing> timeline = CreateObjectByClassName(KXI_RandomTimeLine::kClassName);
    if (auto* random = dynamic_cast<KXI_RandomTimeLine*>(timeline.get())) {
        random->offLength.min.SetValue(LegacySecondsToHundredths(first), nullptr);
        random->offLength.max.SetValue(LegacySecondsToHundredths(second), nullptr);
    }
    return timeline;
}

const DS_ImageFileLink& SoundPreviewLink()
{
    // Built once on first use and shared by every preview.
    static const DS_ImageFileLink link(DS_Sound_Ctrl::kPreviewImageId, kSharedModule);
    return link;
}

// Hundredths of a second of `bytes` of data at `bytesPerSecond`, rounded
// to the nearest in single precision; -1 when it does not fit.
std::int64_t WaveLengthHundredths(std::uint64_t bytes, std::uint32_t bytesPerSecond)
{
    // A zero byte rate gives -1 rather than a division by zero.
    if (bytesPerSecond == 0)
        return -1;
    // The byte count is scaled in 64 bits before the division: 441,000 bytes at 176,400 bytes per
    // second give 44,100,000 / 176,400 = 250, that is 2.5 seconds.
    const float hundredths =
        std::floor(static_cast<float>(bytes * kHundredthsPerSecond) / static_cast<float>(bytesPerSecond) + 0.5f);
    // Anything above the 32-bit signed maximum is refused, so callers may cast the result to
    // int32.
    if (!(hundredths <= float(std::numeric_limits<std::int32_t>::max())))
        return -1;
    return static_cast<std::int64_t>(hundredths);
}

// Whole seconds in hundredths, saturating.
std::int32_t HundredthsOfWholeSeconds(std::uint64_t seconds)
{
    // The seconds are limited to 21,474,836 before scaling, so the largest result is
    // 2,147,483,600; 3 seconds give 300.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max() / kHundredthsPerSecond;
    return static_cast<std::int32_t>(std::min(seconds, kLargest) * kHundredthsPerSecond);
}

// The WAV image of `link` in the current document's resources, when it is
// one that can be played: a RIFF/WAVE image with its chunks, a byte rate,
// a size a buffer may have and a length that fits the length field.
std::optional<audio::WaveImage> FindPlayableWave(const DS_FileLink3& link)
{
    // No current manager, or no resource for the link, means no wave.
    DS_DocResManager* manager = CurrentDocResManager();
    const ModuleResourceBlob* record = manager ? manager->GetResourceData(link) : nullptr;
    if (!record)
        return std::nullopt;
    std::optional<audio::WaveImage> image = audio::ParseRiffWave(record->Bytes(), nullptr);
    // Checking the length here lets MakeBuffer and MeasureLength cast it to int32 without further
    // tests.
    if (!image || image->data.size() > audio::kMaxBufferBytes ||
        WaveLengthHundredths(image->data.size(), image->format.avgBytesPerSec) < 0)
        return std::nullopt;
    return image;
}

} // namespace

// ---- levels ------------------------------------------------------------------

LONG WavBufferVolume(std::uint32_t volume)
{
    // Volume 100 gives 0, 80 gives -1000 and 0 gives -5000, each then held within the device's
    // volume range.
    return ClampLevel((double(volume) - 100.0) * 50.0, audio::kVolumeMin, audio::kVolumeMax);
}

LONG WavBufferPan(std::uint32_t pan)
{
    // Pan 50 gives 0, 0 gives -5000 and 100 gives 5000, held within the device's pan range.
    return ClampLevel((double(pan) - 50.0) * 100.0, audio::kPanLeft, audio::kPanRight);
}

LONG Mp3GraphVolume(std::uint32_t volume)
{
    // Computed in float and truncated: volume 100 gives 0, 50 gives (5000 - 10000) * 0.4 = -2000.
    const float level = (static_cast<float>(volume) * 100.0f - 10000.0f) * 0.4f;
    return ClampLevel(std::trunc(level), audio::kVolumeMin, audio::kVolumeMax);
}

LONG Mp3GraphBalance(std::uint32_t pan)
{
    // Pan 50 gives 0, 0 gives -4000 and 100 gives 4000, held within the pan range.
    const float level = (static_cast<float>(pan) * 200.0f - 10000.0f) * 0.4f;
    return ClampLevel(std::trunc(level), audio::kPanLeft, audio::kPanRight);
}

// ---- DS_Sound_Ctrl ---------------------------------------------------------------

DS_Sound_Ctrl::DS_Sound_Ctrl()
{
    // Volume 100 and pan 50 map to 0 in all four level conversions.
    volume.QuietSet(100);
    pan.QuietSet(50);
}

// The length and both levels are copied with the constructor data, so a clone plays at the stored
// levels.
DS_Sound_Ctrl::DS_Sound_Ctrl(const DS_Sound_Ctrl& other) : DS_ABObj_Constructor(other), length(other.length)
{
    volume.QuietSet(other.volume.value);
    pan.QuietSet(other.pan.value);
}

void DS_Sound_Ctrl::GetPreviewImage(PreviewImage& out) const
{
    out = PreviewImage{&SoundPreviewLink(), 0, 0.0f, 1.0f};
}

std::unique_ptr<KXI_RenderObj> DS_Sound_Ctrl::CreateRenderObject()
{
    return std::make_unique<DS_Sound>(Clone());
}

int DS_Sound_Ctrl::TimelineState() const
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    return timeline ? timeline->GetState() : kTimingOff;
}

void DS_Sound_Ctrl::ReadSoundLevel(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    volume.StoreValue(ar.ReadDword());
    pan.StoreValue(ar.ReadDword());
    // Sections below version 3 carry a timing kind and two seconds values between the levels and
    // the constructor data, and the reads follow that stream order.
    const bool legacy = header.version < 3;
    std::int32_t legacyKind = 0;
    std::uint32_t legacyFirst = 0, legacySecond = 0;
    if (legacy) {
        legacyKind = ar.ReadInt();
        legacyFirst = ar.ReadDword();
        legacySecond = ar.ReadDword();
    }
    // The legacy timing is applied only after the constructor data has been read.
    ReadABObjConstructor(ar, *this);
    if (!legacy)
        return;
    // The old kind is the selector as it stands: nothing switches on it.
    timing.StoreValue(legacyKind);
    timing.SetTimeline(LegacySoundTimeline(legacyKind, legacyFirst, legacySecond));
}

void DS_Sound_Ctrl::WriteSoundLevel(ArchiveWriter ar) const
{
    // Only the current layout is written: levels then constructor data, never the legacy timing
    // fields.
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(volume.value);
    ar->WriteDword(pan.value);
    WriteABObjConstructor(ar, *this);
}

// The length becomes the timing's default on-length in seconds without fades: 250 hundredths give
// 2.5 seconds.
void DS_Sound_Ctrl::SetLength(std::int32_t hundredths)
{
    length = hundredths;
    timing.defaultFadeIn = 0.0f;
    timing.defaultOnLength = static_cast<float>(hundredths) / 100.0f;
    timing.defaultFadeOut = 0.0f;
}

// ---- DS_WAV_Constructor ---------------------------------------------------------

DS_WAV_Constructor::DS_WAV_Constructor()
{
    timing.flags |= 0x1;
}

DS_WAV_Constructor::DS_WAV_Constructor(const DS_WAV_Constructor& other)
    : DS_Sound_Ctrl(other), wavData(other.wavData), buffer(other.buffer)
{
}

// The file link comes before the levels, the same order Save writes them.
void DS_WAV_Constructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadFileLink(ar, wavData);
    ReadSoundLevel(ar);
}

void DS_WAV_Constructor::Save(ArchiveWriter ar) const
{
    // Without a current manager the link is written without being registered.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterLink(wavData);
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    WriteFileLink(ar, wavData);
    WriteSoundLevel(ar);
}

std::unique_ptr<DS_Sound_Ctrl> DS_WAV_Constructor::Clone() const
{
    return std::make_unique<DS_WAV_Constructor>(*this);
}

bool DS_WAV_Constructor::MakeBuffer()
{
    const std::optional<audio::WaveImage> image = FindPlayableWave(wavData);
    if (!image)
        return false;
    // The length is set from the wave before the device check, so a machine without sound still
    // gets the item's length.
    SetLength(static_cast<std::int32_t>(WaveLengthHundredths(image->data.size(), image->format.avgBytesPerSec)));

    audio::SoundDevice* device = DirectSoundDevice();
    if (!device)
        return false;
    audio::BufferDesc desc;
    // The buffer holds exactly the wave's data and allows volume and pan control, which Start then
    // sets.
    desc.flags = kSoundBufferFlagsWord | audio::kBufferCtrlVolume | audio::kBufferCtrlPan;
    desc.bufferBytes = static_cast<DWORD>(image->data.size());
    desc.format = image->format;
    std::shared_ptr<audio::SoundBuffer> made;
    if (FAILED(device->CreateSoundBuffer(desc, &made)))
        return false;
    void* bytes = nullptr;
    DWORD count = 0;
    // Lock returns the size it locked, and that count is what gets copied.
    if (FAILED(made->Lock(0, 0, &bytes, &count, nullptr, nullptr, audio::kLockEntireBuffer)))
        return false;
    std::copy_n(image->data.data(), count, static_cast<std::uint8_t*>(bytes));
    made->Unlock(bytes, count, nullptr, 0);
    // The buffer is stored only after the copy, so any failure leaves it empty and a later Start
    // or preview tries again.
    buffer = std::move(made);
    return true;
}

std::int32_t DS_WAV_Constructor::MeasureLength() const
{
    // Same test as MakeBuffer, without making a buffer; an unplayable wave gives 0.
    const std::optional<audio::WaveImage> image = FindPlayableWave(wavData);
    return image ? static_cast<std::int32_t>(WaveLengthHundredths(image->data.size(), image->format.avgBytesPerSec))
                 : 0;
}

void DS_WAV_Constructor::Start()
{
    if (!buffer)
        MakeBuffer();
    if (buffer) {
        // The level is in place before anything plays.
        buffer->SetVolume(WavBufferVolume(volume.value));
        buffer->SetPan(WavBufferPan(pan.value));
    }
    timing.flags |= kWavTimingFlags;
}

void DS_WAV_Constructor::Stop()
{
    // Cleared so that the first on-state after a stop counts as the start of a phase.
    m_wasOn = false;
    if (buffer)
        buffer->Stop();
}

void DS_WAV_Constructor::Update(double)
{
    if (!buffer)
        return;
    DWORD status = 0;
    buffer->GetStatus(&status);
    const int state = TimelineState();
    const bool on = state == kTimingOn;
    // Detects the first Update of an on-phase by comparing with the state of the previous Update.
    const bool phaseStarts = on && !m_wasOn;
    m_wasOn = on;

    // While playing, only a looping play stops, and only once the timeline is off.
    if (status & audio::kStatusPlaying) {
        // A sound played once runs to its end.
        if (state == kTimingOff && (status & audio::kStatusLooping))
            buffer->Stop();
        return;
    }
    if (!on)
        return;
    const bool continuous = timing.Selector() == KXI_SmartTiming::kContinuous;
    // Once per on-phase, and only when the play before ended in time.
    if (!continuous && !phaseStarts)
        return;
    // Each play starts from the beginning of the buffer.
    buffer->SetCurrentPosition(0);
    buffer->Play(continuous ? audio::kPlayLooping : 0);
}

void DS_WAV_Constructor::GetPreviewImage(PreviewImage& out, bool play)
{
    // A preview with play makes the buffer if needed and plays it once from the start.
    if (play) {
        if (!buffer)
            MakeBuffer();
        if (buffer) {
            buffer->SetCurrentPosition(0);
            buffer->Play(0);
        }
    }
    DS_Sound_Ctrl::GetPreviewImage(out);
}

// ---- DS_MP3_Constructor ---------------------------------------------------------

DS_MP3_Constructor::DS_MP3_Constructor(const DS_MP3_Constructor& other) : DS_Sound_Ctrl(other), mp3Data(other.mp3Data)
{
}

void DS_MP3_Constructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The blob is read before the levels, the order Save writes them.
    ar->ReadBlob(&mp3Data);
    ReadSoundLevel(ar);
}

void DS_MP3_Constructor::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kStoredVersion);
    ar->WriteBlob(mp3Data);
    WriteSoundLevel(ar);
}

std::unique_ptr<DS_Sound_Ctrl> DS_MP3_Constructor::Clone() const
{
    return std::make_unique<DS_MP3_Constructor>(*this);
}

void DS_MP3_Constructor::Start()
{
    // The graph is built once; later calls keep it.
    if (graph)
        return;
    // The blob's bytes are the sound; a blob without bytes names a file of
    // somebody else's computer, which is never opened.
    const std::shared_ptr<audio::Mixer> mixer = DirectSoundMixer();
    if (!mixer || mp3Data.IsEmpty())
        return;
    std::shared_ptr<audio::FilterGraph> made;
    if (FAILED(audio::FilterGraph::Create(mixer, &made)))
        return;
    // The source filter is named after the part after the last backslash, or a fixed name when
    // that part is empty.
    std::u16string name = GetFileNameAfterBackslash(mp3Data.Name());
    const std::span<const std::uint8_t> bytes = mp3Data.Bytes();
    std::shared_ptr<audio::SourceFilter> decoded;
    if (FAILED(made->AddSourceFilter(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                     name.empty() ? std::string("MP3 data") : crt::ToUtf8(name), &decoded)))
        return;
    // Rendered into a stopped graph: ready and silent.
    if (FAILED(made->Render(decoded)))
        return;
    // Graph and source are stored only after rendering succeeded, so any earlier failure leaves
    // both empty, Update does nothing, and a later Start tries again.
    graph = std::move(made);
    source = std::move(decoded);
    std::int64_t duration = 0;
    // The duration is cut to whole seconds before scaling: 2.7 seconds give 200 hundredths.
    if (SUCCEEDED(graph->GetDuration(&duration)) && duration > 0)
        SetLength(HundredthsOfWholeSeconds(static_cast<std::uint64_t>(duration / audio::kReferenceTimePerSecond)));
}

std::int32_t DS_MP3_Constructor::MeasureLength() const
{
    // Measured by decoding the bytes without building a graph: 441,000 frames at 44,100 Hz give 10
    // seconds, that is 1000.
    if (mp3Data.IsEmpty())
        return 0;
    const std::span<const std::uint8_t> bytes = mp3Data.Bytes();
    const std::unique_ptr<audio::Decoder> decoder =
        audio::Decoder::OpenMemory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), nullptr);
    if (!decoder || decoder->SampleRate() == 0)
        return 0;
    return HundredthsOfWholeSeconds(decoder->Frames() / decoder->SampleRate());
}

void DS_MP3_Constructor::Rebuild()
{
    // The source is rendered again and the graph rewound to 0 before each run.
    graph->Render(source);
    std::int64_t start = 0;
    graph->SetPositions(&start, audio::kSeekAbsolute, nullptr, audio::kSeekNoPositioning);
    // The level is in place before the graph runs.
    graph->SetVolume(Mp3GraphVolume(volume.value));
    graph->SetBalance(Mp3GraphBalance(pan.value));
    graph->Run();
}

void DS_MP3_Constructor::DrainEvents()
{
    audio::GraphEvent event;
    // A zero timeout reads each pending event and discards it until none remain.
    while (SUCCEEDED(graph->GetEvent(&event, 0))) {
    }
}

void DS_MP3_Constructor::Update(double)
{
    if (!graph || !source)
        return;
    DrainEvents();
    const int state = TimelineState();
    audio::GraphState graphState = audio::GraphState::Stopped;
    graph->GetState(0, &graphState);
    // A graph stopped while the timeline is on is rebuilt and run; since one that reached its end
    // is stopped below, it plays again from the start for as long as the timeline stays on.
    if (graphState == audio::GraphState::Stopped && state == kTimingOn)
        Rebuild();
    std::int64_t current = 0, stop = 0;
    if (FAILED(graph->GetPositions(&current, &stop)))
        return;
    // Stops at the end of the stream or when the timeline turns off.
    if (current >= stop || state == kTimingOff)
        graph->Stop();
}

void DS_MP3_Constructor::Stop()
{
    if (graph)
        graph->Stop();
}

// ---- DS_Sound ---------------------------------------------------------------------

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> clone)
    : DS_ABObj(std::move(clone)), m_sound(static_cast<DS_Sound_Ctrl*>(OwnedDescription()))
{
    if (m_sound)
        m_sound->Start();
}

// A sound has nothing to draw.
void DS_Sound::Render(DS_ABRender&) {}

void DS_Sound::SetEnabled(int value)
{
    // Disabling stops the sound before the base records the new state.
    if (!value && m_sound)
        m_sound->Stop();
    DS_ABObj::SetEnabled(value);
}

void DS_Sound::Animate(double localTime)
{
    // Sound advances only while the object is enabled.
    if (IsEnabled() && m_sound)
        m_sound->Update(localTime);
}

// ---- registration -----------------------------------------------------------------

void RegisterSoundClasses()
{
    // Both classes are registered by their stored class names so archives can make them.
    RegisterMainClass<DS_WAV_Constructor>(DS_WAV_Constructor::kClassName);
    RegisterMainClass<DS_MP3_Constructor>(DS_MP3_Constructor::kClassName);
}

namespace {

// Also at static initialisation, for every program that links the player's
// slides (InstallPlayerDocumentClasses pulls this file in) but opens
// documents without installing the player's classes, like the inspector.
const bool soundClassesRegisteredAtStart = (RegisterSoundClasses(), true);

} // namespace
