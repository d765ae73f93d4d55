/*
 * Gives the program's localised strings, one parsed string table per language, read lazily from
 * the program's resources and kept for the object's lifetime. A lookup falls back to the English
 * table when the current language has no table or lacks the id's block. Results are cut so that
 * they fit a fixed buffer with its terminator.
 */
#include "player/LocalisedStrings.h"

#include <algorithm>

#include "platform/crt/WideString.h"
#include "platform/win/ProgramResources.h"

namespace {

constexpr std::array<LANGID, 4> kLanguages{1033, 1031, 1034, 1036};

std::optional<std::string> ProgramStringTable(LANGID language)
{
    const auto bytes = win::FindProgramResource(win::ResourceType(kStringTableResourceType), language);
    if (!bytes)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

} // namespace

LANGID LanguageToLangId(int index)
{
    if (index < 0 || index >= static_cast<int>(kLanguages.size()))
        return kLangEnglish;
    return kLanguages[static_cast<std::size_t>(index)];
}

LocalisedStrings::LocalisedStrings() : source_(ProgramStringTable) {}

const StringTable* LocalisedStrings::Table(LANGID language)
{
    auto found = tables_.find(language);
    if (found == tables_.end()) {
        const auto text = source_ ? source_(language) : std::nullopt;
        // A table that is missing or fails to parse is cached as empty too, so it is not looked
        // for again.
        found = tables_.emplace(language, text ? StringTable::Parse(*text) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

std::u16string LocalisedStrings::LoadLocalisedWideString(std::uint16_t id)
{
    const StringTable* table = Table(language_);
    // The fallback also applies to a table that exists but has no block holding this id.
    if (!table || !table->HasBlockOf(id))
        table = Table(kLangEnglish);
    const std::u16string* text = table ? table->Find(id) : nullptr;
    if (!text)
        return {};
    std::size_t length = std::min(text->size(), kLocalisedStringBuffer - 1);
    // When the cut leaves a high surrogate as the last unit, that unit is dropped as well, so no
    // half pair is returned.
    if (length < text->size() && length > 0 && crt::IsHighSurrogate((*text)[length - 1]))
        --length;
    return text->substr(0, length);
}

void LocalisedStrings::LoadLocalisedString(std::uint16_t id, std::array<char16_t, kLocalisedStringBuffer>& out)
{
    const std::u16string text = LoadLocalisedWideString(id);
    std::copy(text.begin(), text.end(), out.begin());
    // The text is at most kLocalisedStringBuffer - 1 units long, so the terminator's index is
    // always inside the array.
    out[text.size()] = 0;
}
