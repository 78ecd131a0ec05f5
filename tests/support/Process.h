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

// The whole contents of a file (empty when it cannot be read).
std::string readFile(const std::string& path);

// While it lives, every write of this process that would grow a file fails
// as on a full disk or quota (a file-size limit of 0, SIGXFSZ ignored).
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    unsigned long long saved_ = 0;
};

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
