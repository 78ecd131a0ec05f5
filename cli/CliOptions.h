#pragma once

#include "convert/run/GifJob.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll::cli {

// The command line of lumaroll-cli, parsed but not yet checked against a video.
struct CliOptions {
    std::string command; // "info", "convert", "estimate", "help" or "version"
    std::string video;
    std::string output;
    std::optional<std::int64_t> start; // microseconds
    std::optional<std::int64_t> end;
    // The options the job's table names (--scale, --speed, --sample,
    // --colors, --loop, --lossy, --ping-pong, --reverse, --end-pause), in the job's units.
    TGifJob gif;
    bool customSize = false;
    int width = 0;
    int height = 0;
    bool stretch = false;
    bool offsetGiven = false;
    int x = 0;
    int y = 0;
    int threads = 0; // 0: one per core
    std::string watermark;
    int wmX = 0;
    int wmY = 0;
    std::optional<std::int64_t> maxSize; // bytes; convert: lower the settings until it fits
    bool quiet = false;
    bool json = false; // info: one JSON object instead of key: value lines
};

// Raised for a usage error; the message names the option.
struct UsageError {
    std::string message;
};

// Parses the arguments after the program name; raises UsageError.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// "HH:MM:SS.mmm", "MM:SS", or seconds ("12.5") -> microseconds; nullopt when malformed.
std::optional<std::int64_t> ParseTime(const std::string& text);

// "8M", "500K", "1.5MB", "8MiB", "123456": a byte count (K, M, G are powers
// of 1000, Ki, Mi, Gi of 1024); nothing when malformed.
std::optional<std::int64_t> ParseByteSize(const std::string& text);

std::string UsageText();
// The three command lines alone, for a usage error.
std::string ShortUsage();

} // namespace lumaroll::cli
