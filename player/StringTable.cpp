/*
 * Parses a table of numbered texts, one "id, tab, text" line each, into an ordered map from id to
 * UTF-16 text, and answers lookups by id or by block of sixteen ids. Parsing stops at the first
 * bad line and reports its line number through the optional error string.
 */
#include "player/StringTable.h"

#include <charconv>

#include "platform/crt/WideString.h"

namespace {

// Blocks count from 1 and hold sixteen ids each: id 37 gives 37 / 16 + 1 = 3, shared by ids
// 32..47, and the largest id, 65535, gives 4096.
std::uint16_t BlockOf(std::uint16_t id) { return static_cast<std::uint16_t>(id / 16 + 1); }

// Always returns false; the message is written only when the caller passed an error string.
bool FailAtLine(std::string* error, std::size_t line, std::string_view what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + std::string(what);
    return false;
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<StringTable> StringTable::Parse(std::string_view text, std::string* error)
{
    StringTable table;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no newline, and a text ending in one stops the loop without counting
        // an extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lines ending in CR LF are accepted.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        std::uint16_t id = 0;
        const char* idEnd = line.data() + (tab == std::string_view::npos ? line.size() : tab);
        const auto [stop, parseError] = std::from_chars(line.data(), idEnd, id);
        // from_chars rejects a sign or a value above 65535; stop == data catches an empty id, and
        // stop != idEnd catches other characters before the tab, as in "12a".
        if (tab == std::string_view::npos || parseError != std::errc() || stop != idEnd || stop == line.data()) {
            FailAtLine(error, lineNumber, "expected an id 0..65535, a tab and the text");
            return std::nullopt;
        }
        const auto value = Unescape(line.substr(tab + 1));
        if (!value) {
            FailAtLine(error, lineNumber, "unknown escape");
            return std::nullopt;
        }
        // A repeated id fails the whole parse rather than replacing the earlier text.
        if (!table.texts_.emplace(id, crt::FromUtf8(*value)).second) {
            FailAtLine(error, lineNumber, "id " + std::to_string(id) + " appears twice");
            return std::nullopt;
        }
    }
    return table;
}

const std::u16string* StringTable::Find(std::uint16_t id) const
{
    const auto found = texts_.find(id);
    return found == texts_.end() ? nullptr : &found->second;
}

bool StringTable::HasBlockOf(std::uint16_t id) const
{
    // For id 37 this is 32; lower_bound finds the smallest stored id at or above it, and the block
    // has a text only if that id still maps to block 3, that is, lies below 48.
    const std::uint16_t first = static_cast<std::uint16_t>((BlockOf(id) - 1) * 16);
    const auto found = texts_.lower_bound(first);
    return found != texts_.end() && BlockOf(found->first) == BlockOf(id);
}
