#pragma once
// Runs lumaroll-cli as a script would, for the command-line tests.
#include "support/Process.h"

#include <string>

namespace lumaroll::test {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// lumaroll-cli with args (shell words), its exit status and what it printed.
inline Result cli(const std::string& args) {
    TempDir dir;
    Result r;
    r.status =
        runCommand(std::string(LUMAROLL_CLI) + " " + args + " 2>'" + dir.file("err") + "'", &r.out);
    runCommand("cat '" + dir.file("err") + "'", &r.err);
    return r;
}

inline std::string contents(const std::string& file) {
    return readFile(file);
}

} // namespace lumaroll::test
