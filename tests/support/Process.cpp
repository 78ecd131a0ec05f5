/*
 * POSIX helpers for the tests: running shell commands through popen, or through fork and exec with
 * resource accounting; reading a whole file; making file growth fail through RLIMIT_FSIZE; and a
 * self-removing temporary folder.
 */
#include "Process.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumaroll::test {

// Reads to the end before pclose so the child never blocks on a full pipe. Output is appended, not
// cleared. A popen failure or a child killed by a signal gives -1.
int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        if (output != nullptr) {
            output->append(buffer.data(), n);
        }
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Measured runMeasured(const std::string& command) {
    // exec with only redirections moves the shell's own output, so everything the command runs is
    // silenced.
    const std::string quiet = "exec >/dev/null 2>&1; " + command;
    const pid_t child = fork();
    if (child < 0) {
        return {-1, 0};
    }
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", quiet.c_str(), static_cast<char*>(nullptr));
        // _exit skips the parent's atexit handlers and stdio buffers copied into the child. 127
        // means execl itself failed.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also collects the child's rusage; ru_maxrss is in KiB on Linux.
    if (wait4(child, &status, 0, &usage) != child) {
        return {-1, 0};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

FullDisk::FullDisk() {
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process. Only the soft limit changes, so the destructor can restore it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = limit.rlim_cur;
    limit.rlim_cur = 0;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        throw std::runtime_error("cannot set a file-size limit");
    }
}

FullDisk::~FullDisk() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = saved_;
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool haveProgram(const std::string& name) {
    return runCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumaroll-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace lumaroll::test
