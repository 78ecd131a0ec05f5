/*
 * Holds the table of GIF options shared by the settings file, the command line and
 * TGifJob::Normalize, and the loops that read and write a job through it. Each entry gives a key,
 * a command-line name, a range, a fallback, and get and set functions; the sampling step and
 * colors are also converted to and from a stored index. GifOptionOfArgument finds an entry by its
 * option or by a flag's --no- form.
 */
#include "convert/run/GifOptions.h"

#include <algorithm>

namespace lumaroll {

namespace {

bool powerOfTwo(int n) {
    // n & (n - 1) clears the lowest set bit, leaving 0 only when one bit is set: 64 & 63 is 0,
    // while 96 & 95 is 64; the n > 0 test rules out 0 and negatives.
    return n > 0 && (n & (n - 1)) == 0;
}

int sampleToStored(int step) {
    return SamplingIndex(step);
}
int sampleFromStored(int index) {
    // Index 0 reads as a step of 1.
    return index + 1;
}
int colorsToStored(int colors) {
    return ColorIndex(colors);
}
int colorsFromStored(int index) {
    return ColorsOfIndex(index);
}

using Kind = TGifOption::Kind;

} // namespace

const std::vector<TGifOption>& GifOptions() {
    // A function-local static is built once, on the first call; GifOptionOfArgument returns
    // pointers into it, and these stay valid for the whole run of the program.
    static const std::vector<TGifOption> table = {
        {.key = "Scale",
         .option = "--scale",
         .kind = Kind::Number,
         .min = kScaleMin,
         .max = kScaleMax,
         .fallback = kDefaultScale,
         .get = [](const TGifJob& j) { return j.size.scale; },
         .set = [](TGifJob& j, int v) { j.size.scale = v; }},
        {.key = "Speed",
         .option = "--speed",
         .kind = Kind::Number,
         .min = kSpeedMin,
         .max = kSpeedMax,
         .fallback = kDefaultSpeed,
         .get = [](const TGifJob& j) { return j.speed; },
         .set = [](TGifJob& j, int v) { j.speed = v; }},
        {.key = "FrameCount",
         .option = "--sample",
         .kind = Kind::Number,
         .min = 1,
         .max = kSamplingStepMax,
         .fallback = kDefaultSamplingStep,
         .get = [](const TGifJob& j) { return j.samplingStep; },
         .set = [](TGifJob& j, int v) { j.samplingStep = v; },
         .toStored = sampleToStored,
         .fromStored = sampleFromStored,
         .outOfRangeIsDefault = true},
        {.key = "Color",
         .option = "--colors",
         .kind = Kind::Number,
         .min = kColorsMin,
         .max = kColorsMax,
         .fallback = kDefaultColors,
         .get = [](const TGifJob& j) { return j.colors; },
         .set = [](TGifJob& j, int v) { j.colors = v; },
         .toStored = colorsToStored,
         .fromStored = colorsFromStored,
         .outOfRangeIsDefault = true,
         .allowed = powerOfTwo},
        {.key = "Loop",
         .option = "--loop",
         .kind = Kind::Flag,
         .min = 0,
         .max = 1,
         .fallback = kDefaultLoop ? 1 : 0,
         .get = [](const TGifJob& j) { return j.loop ? 1 : 0; },
         .set = [](TGifJob& j, int v) { j.loop = v != 0; }},
        {.key = "Lossy",
         .option = "--lossy",
         .kind = Kind::Number,
         .min = kLossyOff,
         .max = kLossyMax,
         .fallback = kLossyOff,
         .get = [](const TGifJob& j) { return j.lossy; },
         .set = [](TGifJob& j, int v) { j.lossy = v; }},
        {.key = "PingPong",
         .option = "--ping-pong",
         .kind = Kind::Flag,
         .min = 0,
         .max = 1,
         .fallback = 0,
         .get = [](const TGifJob& j) { return j.pingPong ? 1 : 0; },
         .set = [](TGifJob& j, int v) { j.pingPong = v != 0; }},
        {.key = "Reverse",
         .option = "--reverse",
         .kind = Kind::Flag,
         .min = 0,
         .max = 1,
         .fallback = 0,
         .get = [](const TGifJob& j) { return j.reverse ? 1 : 0; },
         .set = [](TGifJob& j, int v) { j.reverse = v != 0; }},
        {.key = "EndPause",
         .option = "--end-pause",
         .kind = Kind::Number,
         .min = 0,
         .max = kEndPauseMax,
         .fallback = kDefaultEndPause,
         .get = [](const TGifJob& j) { return j.endPause; },
         .set = [](TGifJob& j, int v) { j.endPause = v; }},
    };
    return table;
}

const TGifOption* GifOptionOfArgument(const std::string& argument) {
    for (const TGifOption& o : GifOptions()) {
        if (argument == o.option ||
            (o.kind == Kind::Flag && argument == "--no-" + std::string(o.option + 2))) {
            return &o;
        }
    }
    return nullptr;
}

void ReadGifOptions(TGifJob& job, const ReadStoredInt& read) {
    for (const TGifOption& o : GifOptions()) {
        // A missing or unreadable key leaves the fallback.
        int value = o.fallback;
        if (const std::optional<int> stored = read(o.key)) {
            if (o.kind == Kind::Flag) {
                // Any nonzero stored flag reads as on.
                value = *stored != 0 ? 1 : 0;
            } else if (o.outOfRangeIsDefault) {
                const int v = o.fromStored ? o.fromStored(*stored) : *stored;
                // An index whose value does not map back to the same index, or whose value lies
                // outside min ... max, gives the fallback rather than the nearest end.
                const bool inList = !o.toStored || o.toStored(v) == *stored;
                value = inList && v >= o.min && v <= o.max ? v : o.fallback;
            } else {
                // Other numbers are clamped: a speed below kSpeedMin reads as kSpeedMin.
                value = std::clamp(o.fromStored ? o.fromStored(*stored) : *stored, o.min, o.max);
            }
        }
        // Every entry is set, so a table option missing from the file resets that field of the job
        // to its default.
        o.set(job, value);
    }
}

void WriteGifOptions(const TGifJob& job, const WriteStoredInt& write) {
    for (const TGifOption& o : GifOptions()) {
        const int value = o.get(job);
        // Values go out as they are in the job, unchecked, and are converted only where the entry
        // has a toStored.
        write(o.key, o.toStored ? o.toStored(value) : value);
    }
}

} // namespace lumaroll
