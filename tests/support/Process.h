#pragma once

#include <string>

namespace lumaroll::test {

// Runs a shell command; returns its exit status and fills output with what it
// printed on standard output.
int runCommand(const std::string& command, std::string* output = nullptr);

// Runs a shell command with its output discarded; its exit status and the
// peak memory (resident set, KiB) of it and everything it waited for.
struct Measured {
    int status;
    long peakKiB;
};
Measured runMeasured(const std::string& command);

// True when the named program is on the PATH.
bool haveProgram(const std::string& name);

// A fresh temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace lumaroll::test
