/*
 * Keeps the playlist's one filter graph and its mixer in a function-local static: InitAudioGraph
 * fills it, ReleaseAudioGraph empties it, and every other function reaches the graph through
 * AudioGraph. While there is no graph, those functions do nothing, return false or report
 * kAudioEventNone. PlayAudioFile stops the graph, copies the file's bytes into a new source
 * filter, renders it, seeks to the start and runs it.
 */
#include "player/AudioPlaylist.h"

#include <memory>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/crt/WideString.h"
#include "player/SoundDevice.h"

namespace {

struct AudioGraphState {
    std::shared_ptr<audio::Mixer> mixer;
    std::shared_ptr<audio::FilterGraph> graph;
};

AudioGraphState& PlaylistAudioState()
{
    static AudioGraphState state;
    return state;
}

bool IsRefusedFileName(std::u16string_view name)
{
    // Besides the empty name, "." and ".." are refused, so a path that ends in a directory step
    // yields no file name.
    return name.empty() || name == u"." || name == u"..";
}

} // namespace

bool InitAudioGraph(std::function<void()> notify)
{
    AudioGraphState& state = PlaylistAudioState();
    // A later call keeps the graph it has and only replaces the notify callback.
    if (!state.graph) {
        std::shared_ptr<audio::Mixer> mixer = audio::ProcessMixer();
        std::shared_ptr<audio::FilterGraph> graph;
        if (FAILED(audio::FilterGraph::Create(mixer, &graph)))
            return false;
        // The settings give the playlist its whole level through the graph's
        // volume; the primary buffer's level is the sound objects' alone.
        graph->SetFollowsMasterLevel(false);
        state.mixer = std::move(mixer);
        state.graph = std::move(graph);
    }
    state.graph->SetNotifyCallback(std::move(notify));
    return true;
}

void PollAudioEvents()
{
    // The playlist and the sound device normally share the process's mixer;
    // both are drained when they differ (a test may set one up alone).
    const std::shared_ptr<audio::Mixer>& playlistMixer = PlaylistAudioState().mixer;
    const std::shared_ptr<audio::Mixer> deviceMixer = DirectSoundMixer();
    if (playlistMixer)
        playlistMixer->PollEvents();
    if (deviceMixer && deviceMixer != playlistMixer)
        deviceMixer->PollEvents();
}

long GetAudioGraphEvent()
{
    audio::FilterGraph* graph = AudioGraph();
    if (!graph)
        return kAudioEventNone;
    audio::GraphEvent event;
    // Any failure to read an event is reported the same way as having no graph.
    if (FAILED(graph->GetEvent(&event, 0)))
        return kAudioEventNone;
    return event.code;
}

bool PlayAudioFile(const DS_AudioFile& file)
{
    audio::FilterGraph* graph = AudioGraph();
    if (!graph)
        return false;
    // The stop comes before the checks, so a refused or failing file still leaves the previous
    // track stopped.
    graph->Stop();
    const std::u16string name = GetFileNameAfterBackslash(file.m_data.Name());
    const std::span<const std::uint8_t> bytes = file.m_data.Bytes();
    if (IsRefusedFileName(name) || bytes.empty())
        return false;
    std::shared_ptr<audio::SourceFilter> source;
    if (FAILED(graph->AddSourceFilter(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), crt::ToUtf8(name), &source)))
        return false;
    // Rendering replaces the track before, whose decoder goes with it.
    if (FAILED(graph->Render(source)))
        return false;
    std::int64_t start = 0;
    // Seeks to position 0; passing no stop position leaves the stop where it is.
    graph->SetPositions(&start, audio::kSeekAbsolute, nullptr, audio::kSeekNoPositioning);
    return SUCCEEDED(graph->Run());
}

void SetAudioGraphVolume(long volume)
{
    if (audio::FilterGraph* graph = AudioGraph())
        graph->SetVolume(static_cast<LONG>(volume));
}

void StopAudioGraph()
{
    if (audio::FilterGraph* graph = AudioGraph())
        graph->Stop();
}

void ReleaseAudioGraph()
{
    AudioGraphState& state = PlaylistAudioState();
    if (state.graph) {
        state.graph->Stop();
        // Stopping and clearing the callback come before the reset because the graph is shared and
        // may outlive this state's pointer.
        state.graph->SetNotifyCallback({});
    }
    state.graph.reset();
    state.mixer.reset();
}

audio::FilterGraph* AudioGraph()
{
    return PlaylistAudioState().graph.get();
}

std::u16string GetFileNameAfterBackslash(std::u16string_view path)
{
    // Either separator counts: u"C:\\music/a.ogg" gives u"a.ogg", u"dir\\" gives an empty name and
    // u"x\\.." gives u"..", and both of those return empty.
    const std::size_t separator = path.find_last_of(u"\\/");
    std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
    if (IsRefusedFileName(name))
        return {};
    return std::u16string(name);
}
