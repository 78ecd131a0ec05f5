// libFuzzer target: lumaroll-cli's option parser, with the arguments given
// as NUL-separated strings: it either parses them or raises a usage error.
#include "cli/CliOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    for (const std::string& arg : args) {
        if (const auto t = lumaroll::cli::ParseTime(arg); t && *t < 0) {
            __builtin_trap();
        }
    }
    try {
        lumaroll::cli::ParseCommandLine(args);
    } catch (const lumaroll::cli::UsageError&) {
    }
    return 0;
}
