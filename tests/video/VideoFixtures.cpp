/*
 * Builds, once per test run, a folder of small video, still-picture, audio and damaged files with
 * the ffmpeg command, and maps each file name to its path. The constructor makes each clip through
 * make(), which adds a name only when ffmpeg succeeds. It then derives the broken copies from the
 * bytes of clips made earlier, so the order of the calls matters. Get() hands out the one shared
 * instance, and operator[] looks names up without adding them.
 */
#include "VideoFixtures.h"

#include <fstream>

namespace lumaroll::test {

namespace {
const char* kSource = "-f lavfi -i testsrc2=size=160x120:rate=25";
}

// A function-local static: the clips are made on the first call only, and later calls reuse the
// same folder.
const MadeClips& MadeClips::Get() {
    static const MadeClips clips;
    return clips;
}

// Uses find rather than the map's operator[], so an unknown name gives an empty path and adds no
// entry.
std::string MadeClips::operator[](const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? "" : it->second;
}

void MadeClips::make(const std::string& name, const std::string& arguments) {
    const std::string path = dir_.file(name);
    // A clip is added only when ffmpeg exits with 0, so a missing encoder leaves its name absent
    // and MADE_CLIP fails for it.
    if (runCommand("ffmpeg -nostdin -v error -y " + arguments + " '" + path + "'") == 0) {
        clips_[name] = path;
    }
}

MadeClips::MadeClips() {
    const std::string src = kSource;
    make("h264_bframes.mp4", src + " -t 4 -c:v libx264 -bf 3 -g 30 -pix_fmt yuv420p");
    make("h264_long_gop.mp4", src + " -t 12 -c:v libx264 -g 600 -sc_threshold 0 -pix_fmt yuv420p");
    make("mpeg4.avi", src + " -t 3 -c:v mpeg4 -g 12");
    make("vp9.webm", src + " -t 2 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 20");
    make("mjpeg.mov", src + " -t 2 -c:v mjpeg");
    make("ntsc.mp4", "-f lavfi -i testsrc2=size=160x120:rate=30000/1001 -t 3 -c:v libx264 "
                     "-pix_fmt yuv420p");
    // Keeps pictures 0, 3, 6, 9, 10, 12 and so on, and vfr timing keeps the uneven gaps between
    // them.
    make("vfr.mkv", src + " -t 4 -vf \"select='not(mod(n\\,3))+eq(n\\,10)'\" -vsync vfr "
                          "-c:v libx264 -pix_fmt yuv420p");
    // Transport and program streams with long key-frame intervals, as
    // camcorders, TV recorders and DVDs write them, and raw YUV frames.
    make("h264_long_gop.ts", src + " -t 8 -c:v libx264 -bf 2 -g 120 -sc_threshold 0 "
                                   "-pix_fmt yuv420p -f mpegts");
    make("mpeg2_long_gop.vob", src + " -t 6 -c:v mpeg2video -bf 2 -g 60 -f vob");
    make("raw25.y4m", src + " -t 2 -pix_fmt yuv420p");
    make("raw.h264", src + " -t 1 -c:v libx264 -pix_fmt yuv420p -f h264");
    make("tiny.mp4", "-f lavfi -i testsrc2=size=16x16:rate=25 -t 1 -c:v libx264 -pix_fmt yuv420p");
    make("uhd.mp4", "-f lavfi -i testsrc2=size=3840x2160:rate=25 -t 0.12 -c:v libx264 -preset "
                    "ultrafast -pix_fmt yuv420p");
    make("still.png", src + " -frames:v 1");
    make("still.jpg", src + " -frames:v 1");
    make("audio.m4a", "-f lavfi -i sine=frequency=440:duration=1 -c:a aac");

    // Damaged and odd files made from the clips above.
    const std::string good = clips_["h264_bframes.mp4"];
    // If h264_bframes.mp4 could not be made, the lookup above inserts an empty path, this stream
    // opens nothing and bytes stays empty, so the copies guarded below are skipped.
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir_.file(name), std::ios::binary) << content;
        clips_[name] = dir_.file(name);
    };
    write("empty.mp4", "");
    // The bytes depend on their index alone, so the noise file is the same on every run.
    std::string noise(20000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    write("noise.mp4", noise);
    write("no_streams.txt", ";FFMETADATA1\ntitle=nothing\n");
    if (!bytes.empty()) {
        write("truncated.mp4", bytes.substr(0, bytes.size() / 2));
        std::string corrupt = bytes;
        for (std::size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 4000; ++i) {
            corrupt[i] = static_cast<char>(i * 7);
        }
        write("corrupt_middle.mp4", corrupt);
    }
    make("corrupt_base.mkv", src + " -t 2 -c:v libx264 -pix_fmt yuv420p");
    std::ifstream mkv(clips_["corrupt_base.mkv"], std::ios::binary);
    std::string mkvBytes((std::istreambuf_iterator<char>(mkv)), std::istreambuf_iterator<char>());
    // The size check ensures that some bytes past 1500 exist to be zeroed.
    if (mkvBytes.size() > 2000) {
        // Headers and stream description kept, every picture gone.
        std::fill(mkvBytes.begin() + 1500, mkvBytes.end(), '\0');
        write("no_pictures.mkv", mkvBytes);
    }
}

} // namespace lumaroll::test
