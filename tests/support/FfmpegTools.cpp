/*
 * Wraps the ffmpeg command line for the tests: it decodes a file into raw RGB pictures, makes
 * synthetic clips, and lists the real clips of a shared media folder. Every call goes through
 * runCommand, so ffmpeg must be on the PATH. Failures show up as empty results or missing files,
 * not as exceptions. ffmpegFrames keeps its raw output and ffmpeg's error log in a TempDir that
 * lasts only for the call. madeAndRealVideos puts the results of makeContainerClips and realVideos
 * into one list.
 */
#include "FfmpegTools.h"

#include "Process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace lumaroll::test {

// Decodes to a raw rgb24 file, reads it back whole and cuts it into pictures of width * height * 3
// bytes. Any trailing partial picture is dropped. Example: at 160 x 120 a picture is 57600 bytes,
// so 172800 bytes give 3 pictures.
std::vector<std::vector<std::uint32_t>> ffmpegFrames(const std::string& path, int width, int height,
                                                     std::string* error, int maxFrames) {
    TempDir dir;
    const std::string raw = dir.file("frames.rgb");
    const std::string log = dir.file("log.txt");
    const std::string limit = maxFrames > 0 ? " -frames:v " + std::to_string(maxFrames) : "";
    // -vsync 0 passes pictures through without dropping or repeating any to meet a rate. Standard
    // error goes to the log file so that it can be handed back through error.
    const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -vsync 0" + limit +
                                " -f rawvideo -pix_fmt rgb24 -y '" + raw + "' 2>'" + log + "'";
    std::vector<std::vector<std::uint32_t>> frames;
    // On failure the log's text is appended to error, and the result stays empty.
    if (runCommand(command) != 0) {
        if (error != nullptr) {
            runCommand("cat '" + log + "'", error);
        }
        return frames;
    }
    std::string bytes;
    runCommand("cat '" + raw + "'", &bytes);
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    // The frameBytes > 0 test keeps a width or height of 0 from looping forever on a zero step.
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes) {
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 3 * i);
            // Red lands in the low byte, so R=0x10, G=0x20, B=0x30 becomes 0x00302010.
            frame[i] = p[0] | (p[1] << 8) | (p[2] << 16);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string mediaDir() {
    // When LUMAROLL_MEDIA is set, it decides alone: if it does not name a folder, the result is ""
    // with no fallback.
    if (const char* env = std::getenv("LUMAROLL_MEDIA")) {
        return std::filesystem::is_directory(env) ? env : "";
    }
    // Otherwise the folder is shared/media beside the path the LUMAROLL_SOURCE_DIR macro gives,
    // made canonical so the ".." is resolved.
    const std::filesystem::path dir =
        std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    return std::filesystem::is_directory(dir) ? std::filesystem::canonical(dir).string() : "";
}

void makeTestClip(const std::string& path, const std::string& size, int rate, int seconds,
                  const std::string& extra) {
    // The exit status is ignored; callers find out by whether the file exists. extra goes before
    // -pix_fmt.
    runCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=" + size +
               ":rate=" + std::to_string(rate) + " -t " + std::to_string(seconds) +
               " -c:v libx264 " + extra + " -pix_fmt yuv420p '" + path + "'");
}

std::vector<std::string> makeContainerClips(const std::string& folder) {
    struct Kind {
        const char* name;
        const char* options;
    };
    // Each name's extension picks the container unless the options give one with -f.
    const Kind kinds[] = {
        {"clip.mp4", "-c:v libx264 -bf 2 -pix_fmt yuv420p"},
        {"clip.mkv", "-c:v libx264 -pix_fmt yuv420p"},
        {"clip.webm", "-c:v libvpx-vp9 -deadline realtime -pix_fmt yuv420p"},
        {"clip-ps1.mpg", "-c:v mpeg1video -f mpeg"},
        {"clip-ps2.mpg", "-c:v mpeg2video -bf 2 -f vob"},
        {"clip.vob", "-c:v mpeg2video -f vob"},
        {"clip.ts", "-c:v libx264 -pix_fmt yuv420p -f mpegts"},
        {"clip.avi", "-c:v mpeg4"},
        {"clip.flv", "-c:v flv"},
        {"clip.ogv", "-c:v libtheora"},
        {"clip.m1v", "-c:v mpeg1video -f mpeg1video"},
    };
    std::vector<std::string> made;
    for (const Kind& kind : kinds) {
        const std::string path = folder + "/" + kind.name;
        // The status is ignored. The existence check below decides, so a codec the local ffmpeg
        // lacks just leaves that clip out.
        runCommand("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=25 -t 3 " +
                   std::string(kind.options) + " '" + path + "'");
        if (std::filesystem::exists(path)) {
            made.push_back(path);
        }
    }
    return made;
}

std::vector<std::string> realVideos() {
    std::vector<std::string> videos;
    const std::string dir = mediaDir();
    if (dir.empty()) {
        return videos;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        // Names starting with "audio" and .jpg, .png and .md files are skipped; every other entry
        // counts as a video.
        if (name.rfind("audio", 0) == 0 || ext == ".jpg" || ext == ".png" || ext == ".md") {
            continue;
        }
        videos.push_back(entry.path().string());
    }
    // Sorted because directory_iterator gives no set order, which keeps test runs repeatable.
    std::sort(videos.begin(), videos.end());
    return videos;
}

std::vector<std::string> madeAndRealVideos(const std::string& folder) {
    std::vector<std::string> videos = makeContainerClips(folder);
    const std::vector<std::string> real = realVideos();
    videos.insert(videos.end(), real.begin(), real.end());
    return videos;
}

} // namespace lumaroll::test
