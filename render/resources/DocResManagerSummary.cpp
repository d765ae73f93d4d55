/*
 * Counts what a document resource manager holds and renders the counts as one JSON line. Only a
 * DS_DocResManager can be summarized. Each count is a container size read at call time, except
 * loadedTextures, which counts the texture sets that hold a texture.
 */
#include "render/resources/DocResManagerSummary.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "render/resources/DocResManager.h"

std::optional<DocResManagerSummary> SummarizeDocResManager(const DS_DocResManagerBase* base)
{
    // dynamic_cast gives null both for a null pointer and for another kind of manager, so both
    // return nullopt.
    const auto* manager = dynamic_cast<const DS_DocResManager*>(base);
    if (!manager)
        return std::nullopt;
    const auto& sets = manager->TextureSets();
    DocResManagerSummary summary;
    summary.version = manager->StoredVersion();
    summary.textureSets = sets.size();
    summary.textureSetValues = manager->TextureSetValues().size();
    summary.storedResources = manager->StoredResources().size();
    summary.guidTextures = manager->GuidTextures().size();
    summary.animatedPictures = manager->FrameDataMap().size();
    summary.resourceRecords = manager->ResourceRecordMap().size();
    // count_if returns a signed difference; it cannot be negative here, so the cast loses nothing.
    summary.loadedTextures = static_cast<std::size_t>(
        std::count_if(sets.begin(), sets.end(), [](const auto& entry) { return entry.second.HasTexture(); }));
    summary.meshes = manager->Meshes().size();
    summary.effects = manager->Effects().size();
    summary.sharedRenderTargets = manager->SharedRenderTargetCount();
    summary.losableObjects = manager->Losables().Size();
    return summary;
}

std::string DocResManagerSummaryJson(const DocResManagerSummary& summary)
{
    // The size 11 must match the number of entries. The array order is the key order of the JSON;
    // version is signed and is written first on its own.
    const std::array<std::pair<const char*, std::size_t>, 11> counts{{
        {"textureSets", summary.textureSets},
        {"textureSetValues", summary.textureSetValues},
        {"storedResources", summary.storedResources},
        {"guidTextures", summary.guidTextures},
        {"animatedPictures", summary.animatedPictures},
        {"resourceRecords", summary.resourceRecords},
        {"loadedTextures", summary.loadedTextures},
        {"meshes", summary.meshes},
        {"effects", summary.effects},
        {"sharedRenderTargets", summary.sharedRenderTargets},
        {"losableObjects", summary.losableObjects},
    }};
    std::ostringstream out;
    // Nothing is escaped: the keys are fixed identifiers and every value is an integer. For
    // example, version 4 with one texture set gives {"version": 4, "textureSets": 1, ...}.
    out << "{\"version\": " << summary.version;
    for (const auto& [name, count] : counts)
        out << ", \"" << name << "\": " << count;
    out << "}";
    return out.str();
}
