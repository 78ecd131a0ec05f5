/*
 * Turns the arguments of lumaroll-cli into a CliOptions value, or throws UsageError with a message
 * naming the option and the text given. ParseCommandLine reads the command first, then walks the
 * options in order, and value options consume the next argument. GIF options are looked up with
 * GifOptionOfArgument; the entry found gives the option's range, an optional test of allowed
 * values and a setter on the gif settings. Checks that tie several options together run after the
 * loop. ParseByteSize and ParseTime turn sizes and times into numbers, and ShortUsage and
 * UsageText give the help.
 */
#include "CliOptions.h"

#include "convert/prepare/SizeRule.h"
#include "convert/run/GifOptions.h"
#include "video/MediaTime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace lumaroll::cli {

namespace {

// Uses strtol in base 10 and checks the end pointer, so "12x" and "" fail. strtol skips leading
// spaces and takes a sign, so " +5" passes. A number too large for long comes back clamped and
// then fails the range test.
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
    // Splits at the first separator. "640x360" gives "640" and "360"; "1x2x3" gives "1" and "2x3",
    // which parseInt then rejects; and "x360" leaves an empty width, which is also rejected.
    const auto at = text.find(separator);
    if (at == std::string::npos) {
        throw UsageError{option + " takes two numbers separated by '" + std::string(1, separator) +
                         "' (got \"" + text + "\")"};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

// "4, 8, 16, 32, 64, 128, 256": the values an option allows.
std::string allowedValues(const TGifOption& option) {
    std::string list;
    // Tries every whole number from min to max. option.allowed must be set; the caller checks this
    // before calling here.
    for (int v = option.min; v <= option.max; ++v) {
        if (option.allowed(v)) {
            list += (list.empty() ? "" : ", ") + std::to_string(v);
        }
    }
    return list;
}

} // namespace

std::optional<std::int64_t> ParseByteSize(const std::string& text) {
    std::size_t end = 0;
    // The number is the leading run of digits and dots, and the rest is the unit. "1.5MiB" splits
    // into "1.5" and "MiB", while "8 M" leaves " M", which matches no unit.
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.')) {
        ++end;
    }
    const std::string number = text.substr(0, end);
    // More than 12 characters, two dots or a lone dot is refused before std::stod sees the text;
    // "5." and ".5" pass.
    if (number.empty() || number.size() > 12 || std::count(number.begin(), number.end(), '.') > 1 ||
        number == ".") {
        return std::nullopt;
    }
    std::string unit = text.substr(end);
    // Units are compared upper-cased, so "8mb", "8Mb" and "8MB" are the same.
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::pair<const char*, double> units[] = {{"", 1},
                                                    {"B", 1},
                                                    {"K", 1e3},
                                                    {"KB", 1e3},
                                                    {"M", 1e6},
                                                    {"MB", 1e6},
                                                    {"G", 1e9},
                                                    {"GB", 1e9},
                                                    {"KI", 1024.},
                                                    {"KIB", 1024.},
                                                    {"MI", 1048576.},
                                                    {"MIB", 1048576.},
                                                    {"GI", 1073741824.},
                                                    {"GIB", 1073741824.}};
    for (const auto& [name, factor] : units) {
        if (unit == name) {
            // Rounded down to whole bytes: 1.5MiB is 1.5 x 1048576 = 1572864. 0.5 with no unit
            // floors to 0 and is refused by the lower bound of 1 byte; the upper bound is 1e15.
            const double bytes = std::floor(std::stod(number) * factor);
            if (bytes < 1 || bytes > 1e15) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(bytes);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseTime(const std::string& text) {
    return ParseMediaTime(text);
}

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions o;
    if (args.empty()) {
        throw UsageError{"no command given"};
    }
    // Help and version are recognised here only as the first argument, and they return at once, so
    // nothing after them is checked.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        o.command = "help";
        return o;
    }
    if (args[0] == "--version") {
        o.command = "version";
        return o;
    }
    o.command = args[0];
    if (o.command != "info" && o.command != "convert" && o.command != "estimate") {
        throw UsageError{"unknown command \"" + o.command + "\""};
    }
    bool sizeGiven = false;
    // Repeated options overwrite earlier ones, so the last one given wins.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option. With no argument left, it throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError{a + " needs a value"};
            }
            return args[++i];
        };
        // Help anywhere returns at once, skipping every later argument and the checks after the
        // loop.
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
        } else if (const TGifOption* option = GifOptionOfArgument(a)) {
            // Arguments found in the GIF option table are handled here, before the names below are
            // compared. A flag takes no value: the argument equal to the entry's own name sets 1,
            // and any other name leading to the same entry sets 0.
            if (option->kind == TGifOption::Kind::Flag) {
                option->set(o.gif, a == option->option ? 1 : 0);
                continue;
            }
            const std::string& text = value();
            // Value options are checked against the entry's range first, then against its allowed
            // test if it has one, so a number inside the range can still be refused.
            const int number = parseInt(a, text, option->min, option->max);
            if (option->allowed && !option->allowed(number)) {
                std::string message = a + " must be one of ";
                message.append(allowedValues(*option))
                    .append(" (got \"")
                    .append(text)
                    .append("\")");
                throw UsageError{message};
            }
            option->set(o.gif, number);
        } else if (a == "--size") {
            const auto [w, h] = splitPair(a, value(), 'x');
            // Both sides must be 10 to 100000, and --size also counts as given for the checks
            // after the loop.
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
        } else if (a == "--watermark") {
            o.watermark = value();
        } else if (a == "--wm-pos") {
            const auto [x, y] = splitPair(a, value(), ',');
            // Negative positions are allowed, from -kWatermarkPosMax to kWatermarkPosMax on each
            // axis.
            o.wmX = parseInt("--wm-pos X", x, -kWatermarkPosMax, kWatermarkPosMax);
            o.wmY = parseInt("--wm-pos Y", y, -kWatermarkPosMax, kWatermarkPosMax);
        } else if (a == "--threads") {
            o.threads = parseInt(a, value(), 1, 64);
        } else if (a == "--max-size") {
            const std::string& text = value();
            o.maxSize = ParseByteSize(text);
            if (!o.maxSize) {
                throw UsageError{"--max-size takes a size such as 8M, 500K or 8MiB (got \"" + text +
                                 "\")"};
            }
        } else if (a == "--json") {
            o.json = true;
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
    // The checks after the loop run in this order: a video is needed; convert needs -o; --max-size
    // belongs to convert only; and for convert and estimate, --stretch or --offset need --size and
    // exclude each other. customSize is set only for those two commands.
    if (o.video.empty()) {
        throw UsageError{"no video file given"};
    }
    if (o.command == "convert" && o.output.empty()) {
        throw UsageError{"-o OUT.gif is required"};
    }
    if (o.maxSize && o.command != "convert") {
        throw UsageError{"--max-size is an option of convert"};
    }
    if (o.command == "convert" || o.command == "estimate") {
        if ((o.stretch || o.offsetGiven) && !sizeGiven) {
            // If both are given without --size, the message names --stretch.
            throw UsageError{std::string(o.stretch ? "--stretch" : "--offset") + " needs --size"};
        }
        if (o.stretch && o.offsetGiven) {
            throw UsageError{"--stretch and --offset exclude each other"};
        }
        o.customSize = sizeGiven;
    }
    return o;
}

std::string ShortUsage() {
    return "Usage: lumaroll-cli info VIDEO\n"
           "       lumaroll-cli convert VIDEO -o OUT.gif [options]\n"
           "       lumaroll-cli estimate VIDEO [options]\n";
}

std::string UsageText() {
    std::string text = R"(Usage: lumaroll-cli info VIDEO
       lumaroll-cli convert VIDEO -o OUT.gif [options]
       lumaroll-cli estimate VIDEO [options]
       lumaroll-cli --version

Turns a clip of a video into an optimized animated GIF.

Commands:
  info VIDEO           print what Lumaroll sees in the video (key: value lines):
                       format, size (upright), rotation, frame rate, frame count,
                       color matrix and range, duration
  convert VIDEO        convert a clip of the video to a GIF
  estimate VIDEO       print the size the GIF would have, with its expected error,
                       frames and display time, without writing it (a sample of
                       the clip is converted; short clips whole)

Options of convert (and estimate, but for -o and --max-size):
  -o, --output FILE    the GIF to write (replaced only when the conversion succeeds)
  --start T            clip start, as HH:MM:SS.mmm or seconds (default: the first picture)
  --end T              clip end (default: the last picture)
  --scale P            size in percent of the video, {scaleMin} ... {scaleMax} (default {scale})
  --size WxH           a custom size of 10 ... the scaled size per side
  --stretch            with --size: stretch the whole frame to W x H
  --offset X,Y         with --size: cut a W x H window at X,Y out of the scaled frame
  --speed P            playback speed in percent, {speedMin} ... {speedMax} (default {speed})
  --sample N           take every N-th frame, 1 ... {sampleMax} (default {sample})
  --colors C           4, 8, 16, 32, 64, 128 or 256 colors (default {colors})
  --loop, --no-loop    repeat for ever, or play once (default: loop)
  --ping-pong          play the clip forward, then backward (the turning frames once)
  --reverse            play the clip backwards (with --ping-pong: backwards, then forward)
  --end-pause N        hold the last frame N hundredths of a second longer, 0 ... {endPauseMax}
  --watermark PNG      lay a picture (with its alpha) over every frame
  --wm-pos X,Y         the watermark's top-left corner in GIF pixels (default 0,0)
  --lossy N            a smaller file: 1 ... 100, how much it may give up ({lossy} is a
                       good start; 0, the default, is off): a pixel within N/5 color
                       steps of the color already shown keeps it, 256 colors leave
                       an index for that, every frame that moves gets its own
                       palette, dithering stays put where the picture does
  --max-size S         make the GIF at most S bytes (8M = 8,000,000, 500K, 8MiB):
                       the options as given where they fit, else the scale (down
                       to a quarter), colors (down to 16) and sampling step with
                       the best expected picture that fits; says what it chose
                       and its expected quality (SSIM), and fails (exit 1,
                       nothing written) when nothing fits
  --threads N          worker threads, 1 ... 64 (default: one per core; the GIF is the same)
  -q, --quiet          no progress bar
  --json               info, estimate: one JSON object instead of text
  -h, --help           this text

Exit status: 0 written, 1 failed (nothing written), 2 usage error.
)";
    // Each placeholder in the text is swapped for its constant. "{scale}" is not found inside
    // "{scaleMin}" or "{scaleMax}", since the closing brace differs.
    const std::pair<const char*, int> values[] = {
        {"{scaleMin}", kScaleMin},         {"{scaleMax}", kScaleMax},
        {"{scale}", kDefaultScale},        {"{speedMin}", kSpeedMin},
        {"{speedMax}", kSpeedMax},         {"{speed}", kDefaultSpeed},
        {"{sampleMax}", kSamplingStepMax}, {"{sample}", kDefaultSamplingStep},
        {"{colors}", kDefaultColors},      {"{lossy}", kDefaultLossy},
        {"{endPauseMax}", kEndPauseMax}};
    for (const auto& [name, value] : values) {
        // Only the first occurrence of each name is replaced, and each name must be present,
        // because a not-found position passed to replace throws std::out_of_range.
        const std::size_t at = text.find(name);
        text.replace(at, std::string(name).size(), std::to_string(value));
    }
    return text;
}

} // namespace lumaroll::cli
