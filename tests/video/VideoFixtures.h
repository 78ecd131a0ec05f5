#pragma once

#include "support/FfmpegTools.h"
#include "support/Process.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace lumaroll::test {

// Clips the video tests make once with the ffmpeg command, by name.
class MadeClips {
public:
    static const MadeClips& Get();
    // "" when the clip could not be made.
    std::string operator[](const std::string& name) const;
    const std::string& folder() const { return dir_.path(); }

private:
    MadeClips();
    void make(const std::string& name, const std::string& arguments);

    TempDir dir_;
    std::map<std::string, std::string> clips_;
};

// The path of a shared real clip; the test is skipped when the folder is absent.
#define REAL_CLIP(var, name)                                                                       \
    const std::string var##Dir = ::lumaroll::test::mediaDir();                                     \
    if (var##Dir.empty()) {                                                                        \
        GTEST_SKIP() << "the shared media folder is not there";                                    \
    }                                                                                              \
    const std::string var = var##Dir + "/" + (name)

#define MADE_CLIP(var, name)                                                                       \
    if (!::lumaroll::test::haveProgram("ffmpeg")) {                                                \
        GTEST_SKIP() << "ffmpeg is not installed";                                                 \
    }                                                                                              \
    const std::string var = ::lumaroll::test::MadeClips::Get()[name];                              \
    ASSERT_FALSE(var.empty()) << "could not make " << (name)

} // namespace lumaroll::test
