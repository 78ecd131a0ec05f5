#include "FfmpegTools.h"

#include "Process.h"

#include <cstdlib>
#include <filesystem>

namespace lumaroll::test {

std::vector<std::vector<std::uint32_t>> ffmpegFrames(const std::string& path, int width, int height,
                                                     std::string* error, int maxFrames) {
    TempDir dir;
    const std::string raw = dir.file("frames.rgb");
    const std::string log = dir.file("log.txt");
    const std::string limit = maxFrames > 0 ? " -frames:v " + std::to_string(maxFrames) : "";
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -vsync 0" + limit +
                                " -f rawvideo -pix_fmt rgb24 -y '" + raw + "' 2>'" + log + "'";
    std::vector<std::vector<std::uint32_t>> frames;
    if (runCommand(command) != 0) {
        if (error != nullptr) {
            runCommand("cat '" + log + "'", error);
        }
        return frames;
    }
    std::string bytes;
    runCommand("cat '" + raw + "'", &bytes);
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes) {
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 3 * i);
            frame[i] = p[0] | (p[1] << 8) | (p[2] << 16);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string mediaDir() {
    if (const char* env = std::getenv("LUMAROLL_MEDIA")) {
        return std::filesystem::is_directory(env) ? env : "";
    }
    const std::filesystem::path dir =
        std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    return std::filesystem::is_directory(dir) ? std::filesystem::canonical(dir).string() : "";
}

void makeTestClip(const std::string& path, const std::string& size, int rate, int seconds,
                  const std::string& extra) {
    runCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=" + size +
               ":rate=" + std::to_string(rate) + " -t " + std::to_string(seconds) +
               " -c:v libx264 " + extra + " -pix_fmt yuv420p '" + path + "'");
}

} // namespace lumaroll::test
