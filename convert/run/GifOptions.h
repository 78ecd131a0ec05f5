#pragma once

#include "convert/run/GifJob.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll {

// One option of a GIF job as the settings file and the command line name
// it: its range and default in the job's units, and how it is stored where
// the settings file keeps another form (a list's index).
struct TGifOption {
    enum class Kind {
        Number, // "--speed 150"
        Flag,   // "--loop" sets it, "--no-loop" clears it
    };
    const char* key;    // in the settings file's GIF section
    const char* option; // on the command line
    Kind kind;
    int min;
    int max;
    int fallback;
    int (*get)(const TGifJob&);
    void (*set)(TGifJob&, int);
    // The settings file's form of a value and back; none: the value itself.
    int (*toStored)(int) = nullptr;
    int (*fromStored)(int) = nullptr;
    // A stored value out of range gives the default rather than the nearest
    // end (the lists, whose index means nothing out of range).
    bool outOfRangeIsDefault = false;
    // One of a set of values, where only some of min ... max are allowed.
    bool (*allowed)(int) = nullptr;
};

// Every option the table handles, in the settings file's order. The size
// options, the watermark's picture and position and the size limit have
// forms of their own in each place and are read and written beside it.
const std::vector<TGifOption>& GifOptions();
// The table's entry for a command-line option ("--speed", "--no-loop");
// nothing when it is not one of them.
const TGifOption* GifOptionOfArgument(const std::string& argument);

// The stored integer of a key, nothing where it is missing or unreadable.
using ReadStoredInt = std::function<std::optional<int>(const std::string& key)>;
using WriteStoredInt = std::function<void(const std::string& key, int value)>;

// Reads the table's options from stored keys: a missing key gives the
// default, a value out of range the nearest end (or the default, see
// outOfRangeIsDefault); the job's other fields are left alone.
void ReadGifOptions(TGifJob& job, const ReadStoredInt& read);
// Writes the table's options, in their stored form.
void WriteGifOptions(const TGifJob& job, const WriteStoredInt& write);

// The settings file's size limit is in thousands of bytes.
inline constexpr std::int64_t kMaxSizeKBUnit = 1000;

} // namespace lumaroll
