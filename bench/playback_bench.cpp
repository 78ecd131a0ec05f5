// Playback in the player's view size: of the pictures in a stretch of each
// clip, how many the player shows on time and how many it drops, with the
// worker decoding ahead while the caller takes pictures as a screen would.
// Run: build/bin/playback_bench [seconds] [clip ...]
#include "app/dialogs/Pictures.h"
#include "video/DecoderFrameSource.h"
#include "video/FramePlayer.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only clips that exist in the shared media folder are kept, so a checkout lacking some of them
// still runs.
std::vector<std::string> defaultClips() {
    const std::filesystem::path dir =
        std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    std::vector<std::string> clips;
    for (const char* name : {"h264_720p_25fps_aac.mp4", "h264_720p_20fps_bframes_noaudio.mp4",
                             "vp8_720p_24fps_vorbis_30s.webm",
                             "h264_1080i_2997fps_ac3_camcorder.mts", "vp8_1080x608_2997fps.webm"}) {
        if (std::filesystem::exists(dir / name)) {
            clips.push_back((dir / name).string());
        }
    }
    return clips;
}

void playClip(const std::string& path, double seconds) {
    using namespace lumaroll;
    TVideoDecoder decoder;
    if (OpenVideoFile(decoder, path) != OpenUsable || !decoder.DecodeNextFrame()) {
        std::printf("%-40s cannot be opened\n", std::filesystem::path(path).filename().c_str());
        return;
    }
    // Times are in microseconds. The stretch starts at the first picture's time and lasts the
    // given seconds; for example, 5 s adds 5000000.
    const std::int64_t start = decoder.FrameTime();
    const auto stopTime = start + static_cast<std::int64_t>(seconds * 1e6);
    TDecoderFrameSource source(decoder, 40.0);
    int shown = 0;
    std::int64_t worstLate = 0;
    int dropped = 0;
    {
        TFramePlayer player(source, {.startTime = start,
                                     .stopTime = stopTime,
                                     .prepare = [](BgraImage& p) { FitPictureInto(p, 447, 252); }});
        // Polls like a screen at about 4 ms steps. Each picture taken counts as shown, and its
        // lateness is how far media time has passed the picture's own time, kept in microseconds
        // and printed in ms.
        while (!player.Finished()) {
            if (auto frame = player.TakeDue()) {
                ++shown;
                worstLate = std::max(worstLate, player.MediaNow() - frame->time);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        dropped = player.Dropped();
    }
    // Pictures in the stretch, counted by decoding it again.
    TVideoDecoder counter;
    OpenVideoFile(counter, path);
    int pictures = 0;
    // Counts pictures after the first one, up to stopTime inclusive, the same bounds the player
    // was given.
    while (counter.DecodeNextFrame() && counter.FrameTime() <= stopTime) {
        pictures += counter.FrameTime() > start ? 1 : 0;
    }
    std::printf("%-40s %5d pictures  shown %5d (%.2f)  dropped by the worker %4d  worst %5.1f ms "
                "late\n",
                std::filesystem::path(path).filename().c_str(), pictures, shown,
                pictures > 0 ? static_cast<double>(shown) / pictures : 0.0, dropped,
                static_cast<double>(worstLate) / 1000.0);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    // Clip paths are the arguments after the seconds; std::min keeps the range empty and valid
    // when there are none. std::atof turns a non-number into 0 seconds.
    std::vector<std::string> clips(argv + std::min(argc, 2), argv + argc);
    if (clips.empty()) {
        clips = defaultClips();
    }
    for (const std::string& clip : clips) {
        playClip(clip, seconds);
    }
    return 0;
}
