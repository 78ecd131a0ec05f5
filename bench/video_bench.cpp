// Decoding speed of the video source against the ffmpeg command on the same
// clip in the same run, and the cost of an accurate seek into a long
// key-frame interval.
#include "video/ProgressSink.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"
#include "video/VideoSeek.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the task the given number of times and returns the middle of the sorted times, which for
// three runs is the second. runs must be at least 1.
double medianSeconds(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A progress sink that counts Advance calls and returns true from both hooks.
class CountingSink : public lumaroll::ProgressSink {
public:
    bool Report(const lumaroll::TProgressReport&) override { return true; }
    bool Advance() override {
        ++steps;
        return true;
    }
    int steps = 0;
};

// Returns the clip's path from LUMAROLL_MEDIA or the shared media folder, or an empty string when
// the file is not there.
std::string mediaClip(const char* name) {
    const char* env = std::getenv("LUMAROLL_MEDIA");
    const std::filesystem::path dir =
        env != nullptr ? std::filesystem::path(env)
                       : std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    const std::filesystem::path clip = dir / name;
    return std::filesystem::exists(clip) ? clip.string() : "";
}

} // namespace

int main() {
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "lumaroll-bench";
    std::filesystem::create_directories(work);

    std::string clip = mediaClip("h264_720p_20fps_bframes_noaudio.mp4");
    if (clip.empty()) {
        clip = (work / "720p.mp4").string();
        // Without the named clip, ffmpeg makes a 14 s, 1280x720, 20 fps clip that allows two
        // B-frames, and that clip is decoded instead.
        std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=20 -t 14 "
                     "-c:v libx264 -bf 2 -pix_fmt yuv420p '" +
                     clip + "'")
                        .c_str());
    }
    int pictures = 0;
    const double ours = medianSeconds(3, [&] {
        lumaroll::TVideoDecoder decoder;
        decoder.OpenFile(clip);
        // The count is reset each run, so the number printed is the last run's.
        pictures = 0;
        while (decoder.DecodeNextFrame()) {
            ++pictures;
        }
    });
    // The reference decodes every picture and discards it: -an skips audio and the null muxer
    // writes nothing.
    const std::string peerCommand = "ffmpeg -nostdin -v error -i '" + clip + "' -an -f null -";
    const double peer = medianSeconds(3, [&] { std::system(peerCommand.c_str()); });
    std::printf("decode %s\n", std::filesystem::path(clip).filename().c_str());
    std::printf("  ours   %7.3f s  %4d pictures  %6.1f fps\n", ours, pictures, pictures / ours);
    std::printf("  ffmpeg %7.3f s  (ffmpeg -i clip -an -f null -)\n", peer);
    std::printf("  ratio ours/ffmpeg %.2f (goal <= 1.1)\n\n", ours / peer);

    const std::string longGop = (work / "long_gop.mp4").string();
    // -g 1000 with scene-cut detection off keeps a single key frame in this 20 s, 25 fps clip of
    // 500 pictures. The target at 10 s therefore lies some 250 pictures past that key frame.
    std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 20 "
                 "-c:v libx264 -g 1000 -sc_threshold 0 -pix_fmt yuv420p '" +
                 longGop + "'")
                    .c_str());
    lumaroll::TVideoDecoder decoder;
    lumaroll::OpenVideoFile(decoder, longGop);
    const double frameMs = lumaroll::ReadVideoFacts(decoder).FFrameDuration;
    CountingSink sink;
    const double seek = medianSeconds(3, [&] {
        // The same decoder is seeked in every run, to 10'000'000 µs, which is 10 s. steps is reset
        // so each run counts only its own Advance calls, and the last run's count is printed.
        sink.steps = 0;
        lumaroll::SeekToTime(decoder, 10'000'000,
                             {.accurate = true, .showProgress = true, .frameDurationMs = frameMs},
                             &sink);
    });
    std::printf("accurate seek to 10 s in a 720p clip with one key frame in 20 s\n");
    std::printf("  %7.3f s, %d pictures decoded after landing (%.1f pictures/s)\n", seek,
                sink.steps, sink.steps / seek);
    std::filesystem::remove_all(work);
    return 0;
}
