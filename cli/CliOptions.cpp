#include "CliOptions.h"

#include "convert/SizeRule.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace lumaroll::cli {

namespace {

int parseInt(const std::string& option, const std::string& text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        throw UsageError{option + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + " (got \"" + text + "\")"};
    }
    return static_cast<int>(value);
}

// "AxB" or "A,B" into two numbers.
std::pair<std::string, std::string> splitPair(const std::string& option, const std::string& text,
                                              char separator) {
    const auto at = text.find(separator);
    if (at == std::string::npos) {
        throw UsageError{option + " takes two numbers separated by '" + std::string(1, separator) +
                         "' (got \"" + text + "\")"};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

} // namespace

std::optional<std::int64_t> ParseTime(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');) {
        parts.push_back(part);
    }
    if (parts.empty() || parts.size() > 3) {
        return std::nullopt;
    }
    double seconds = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        char* end = nullptr;
        const double value = std::strtod(parts[i].c_str(), &end);
        const bool last = i + 1 == parts.size();
        if (parts[i].empty() || *end != '\0' || value < 0 ||
            (!last && value != std::floor(value))) {
            return std::nullopt;
        }
        seconds = seconds * 60 + value;
    }
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions o;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        o.command = "help";
        return o;
    }
    o.command = args[0];
    if (o.command != "info" && o.command != "convert") {
        throw UsageError{"unknown command \"" + o.command + "\""};
    }
    bool sizeGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError{a + " needs a value"};
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.command = "help";
            return o;
        } else if (a == "-o" || a == "--output") {
            o.output = value();
        } else if (a == "--start" || a == "--end") {
            const std::string& text = value();
            const auto t = ParseTime(text);
            if (!t) {
                throw UsageError{a + " takes a time as HH:MM:SS.mmm or seconds (got \"" +
                                 std::string(text).append("\")")};
            }
            (a == "--start" ? o.start : o.end) = t;
        } else if (a == "--scale") {
            o.scale = parseInt(a, value(), kScaleMin, kScaleMax);
        } else if (a == "--size") {
            const auto [w, h] = splitPair(a, value(), 'x');
            o.width = parseInt("--size width", w, 10, 100000);
            o.height = parseInt("--size height", h, 10, 100000);
            sizeGiven = true;
        } else if (a == "--stretch") {
            o.stretch = true;
        } else if (a == "--offset") {
            const auto [x, y] = splitPair(a, value(), ',');
            o.x = parseInt("--offset X", x, 0, 100000);
            o.y = parseInt("--offset Y", y, 0, 100000);
            o.offsetGiven = true;
        } else if (a == "--speed") {
            o.speed = parseInt(a, value(), kSpeedMin, kSpeedMax);
        } else if (a == "--sample") {
            o.sample = parseInt(a, value(), 1, kSamplingStepMax);
        } else if (a == "--colors") {
            const std::string& text = value();
            o.colors = parseInt(a, text, kColorsMin, kColorsMax);
            if ((o.colors & (o.colors - 1)) != 0) {
                throw UsageError{"--colors must be one of 4, 8, 16, 32, 64, 128, 256 (got \"" +
                                 text + "\")"};
            }
        } else if (a == "--loop") {
            o.loop = true;
        } else if (a == "--no-loop") {
            o.loop = false;
        } else if (a == "--watermark") {
            o.watermark = value();
        } else if (a == "--wm-pos") {
            const auto [x, y] = splitPair(a, value(), ',');
            o.wmX = parseInt("--wm-pos X", x, -100000, 100000);
            o.wmY = parseInt("--wm-pos Y", y, -100000, 100000);
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError{"unknown option " + a};
        } else if (o.video.empty()) {
            o.video = a;
        } else {
            throw UsageError{"unexpected argument \"" + a + "\""};
        }
    }
    if (o.video.empty()) {
        throw UsageError{"no video file given"};
    }
    if (o.command == "convert") {
        if (o.output.empty()) {
            throw UsageError{"-o OUT.gif is required"};
        }
        if ((o.stretch || o.offsetGiven) && !sizeGiven) {
            throw UsageError{std::string(o.stretch ? "--stretch" : "--offset") + " needs --size"};
        }
        if (o.stretch && o.offsetGiven) {
            throw UsageError{"--stretch and --offset exclude each other"};
        }
        o.customSize = sizeGiven;
    }
    return o;
}

std::string UsageText() {
    std::string text = R"(Usage: lumaroll-cli info VIDEO
       lumaroll-cli convert VIDEO -o OUT.gif [options]

Turns a clip of a video into an optimized animated GIF.

Commands:
  info VIDEO           print what Lumaroll sees in the video (key: value lines)
  convert VIDEO        convert a clip of the video to a GIF

Options of convert:
  -o, --output FILE    the GIF to write (replaced only when the conversion succeeds)
  --start T            clip start, as HH:MM:SS.mmm or seconds (default: the first picture)
  --end T              clip end (default: the last picture)
  --scale P            size in percent of the video, {scaleMin} ... {scaleMax} (default {scale})
  --size WxH           a custom size of 10 ... the scaled size per side
  --stretch            with --size: stretch the whole frame to W x H
  --offset X,Y         with --size: cut a W x H window at X,Y out of the scaled frame
  --speed P            playback speed in percent, {speedMin} ... {speedMax} (default {speed})
  --sample N           take every N-th frame, 1 ... {sampleMax} (default {sample})
  --colors C           4, 8, 16, 32, 64, 128 or 256 colours (default {colors})
  --loop, --no-loop    repeat for ever, or play once (default: loop)
  --watermark PNG      lay a picture (with its alpha) over every frame
  --wm-pos X,Y         the watermark's top-left corner in GIF pixels (default 0,0)
  -q, --quiet          no progress bar
  -h, --help           this text

Exit status: 0 written, 1 failed (nothing written), 2 usage error.
)";
    const std::pair<const char*, int> values[] = {
        {"{scaleMin}", kScaleMin},         {"{scaleMax}", kScaleMax},
        {"{scale}", kDefaultScale},        {"{speedMin}", kSpeedMin},
        {"{speedMax}", kSpeedMax},         {"{speed}", kDefaultSpeed},
        {"{sampleMax}", kSamplingStepMax}, {"{sample}", kDefaultSamplingStep},
        {"{colors}", kDefaultColors}};
    for (const auto& [name, value] : values) {
        const std::size_t at = text.find(name);
        text.replace(at, std::string(name).size(), std::to_string(value));
    }
    return text;
}

} // namespace lumaroll::cli
