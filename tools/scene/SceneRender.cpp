/*
 * Runs the render subcommand: reads name-value option pairs after the document argument, fills
 * HeadlessRenderOptions, renders one frame headless and writes it as a PNG. Any option error
 * returns the usage code 2 before rendering starts. A render or write failure prints its error and
 * returns 1. OpenDocumentArgument maps the literal --embedded to the embedded document and any
 * other argument to a file path.
 */
#include "tools/scene/SceneRender.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "player/HeadlessRender.h"

namespace {

// Maps each --position name to the integer stored in picturePosition.
const std::map<std::string_view, int> kPositions{{"stretch", 0}, {"fit", 1}, {"fill", 2}};

int Usage(const char* problem)
{
    std::fprintf(stderr,
                 "error: %s\nusage: orvanta-scene render FILE|--embedded --time SECONDS --size WxH "
                 "[--position stretch|fit|fill] [--period MS] --out PNG\n",
                 problem);
    // Code 2 marks a command-line error, separate from 1 for render failures.
    return 2;
}

std::optional<std::uint32_t> ParseSide(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects failed parses, trailing characters, zero and values above 16384; "640" gives 640,
    // while "640px" and "0" give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 16384)
        return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod on an empty string leaves end at the terminator, hence the explicit empty check. *end
    // must be the terminator to reject trailing text, and !(value >= 0.0) rejects NaN as well as
    // negatives.
    if (text.empty() || *end != '\0' || !(value >= 0.0))
        return std::nullopt;
    return value;
}

bool ParseSize(std::string_view text, player::HeadlessRenderOptions& options)
{
    // Splits at the first 'x': "640x360" gives 640 by 360, while "640x" fails because its empty
    // height does not parse.
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto width = ParseSide(text.substr(0, x));
    const auto height = ParseSide(text.substr(x + 1));
    if (!width || !height)
        return false;
    options.width = *width;
    options.height = *height;
    return true;
}

} // namespace

int RunRenderCommand(int argc, char** argv)
{
    if (argc < 3)
        return Usage("no document given");
    const std::string file = argv[2];
    player::HeadlessRenderOptions options;
    std::string out;
    bool haveTime = false;
    // Options are consumed two at a time from argv[3], and a repeated option overrides its earlier
    // value.
    for (int i = 3; i < argc; i += 2) {
        const std::string_view option = argv[i];
        // An option in the last position has no value after it.
        if (i + 1 >= argc)
            return Usage("an option lacks its value");
        const std::string value = argv[i + 1];
        if (option == "--time") {
            const auto seconds = ParseSeconds(value);
            if (!seconds)
                return Usage("--time takes seconds, 0 or more");
            options.seconds = *seconds;
            haveTime = true;
        } else if (option == "--size") {
            if (!ParseSize(value, options))
                return Usage("--size takes WxH, e.g. 640x360");
        } else if (option == "--position") {
            const auto found = kPositions.find(value);
            if (found == kPositions.end())
                return Usage("--position takes stretch, fit or fill");
            options.picturePosition = found->second;
        } else if (option == "--period") {
            // Longer frame periods play a long stretch of the show in fewer
            // frames, as a measurement of a whole cycle of slides needs.
            const auto period = ParseSide(value);
            if (!period)
                return Usage("--period takes milliseconds, 1 or more");
            options.framePeriodMs = *period;
        } else if (option == "--out") {
            out = value;
        } else {
            return Usage("unknown option");
        }
    }
    // Size, position and period are optional and keep their HeadlessRenderOptions defaults; only
    // time and out are required.
    if (!haveTime || out.empty())
        return Usage("--time and --out are required");

    player::HeadlessFrame frame;
    std::string error;
    // The source captures the file name by value and opens the document only when the renderer
    // calls it.
    const player::DocumentSource source = [file] { return OpenDocumentArgument(file); };
    // The || short-circuits, so the PNG is written only after a successful render, and either
    // failure fills error.
    if (!player::RenderHeadless(source, options, frame, error) ||
        !player::WriteFramePng(frame, out, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    // On success, the output path is printed on stdout.
    std::printf("%s\n", out.c_str());
    return 0;
}

SceneDocument OpenDocumentArgument(const std::string& argument)
{
    // Only the exact argument "--embedded" selects the embedded resource; any other argument is
    // converted from UTF-8 and opened as a file path.
    if (argument == "--embedded")
        return OpenDocumentResource(kEmbeddedDocumentId);
    return OpenDocumentFile(crt::FromUtf8(argument));
}
