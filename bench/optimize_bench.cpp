// What the optimizer saves on a real clip: 10 s at 320 px wide, 64 colours,
// every frame; bytes of the GIF before and after optimizing, and the time.
#include "convert/prepare/FramePreparer.h"
#include "convert/prepare/SizeRule.h"
#include "convert/run/ConversionDriver.h"
#include "gif/codec/MemoryStream.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Serializes the whole document into memory and returns its byte count, which is the size the GIF
// file would have.
std::size_t saved(lumaroll::TGIFImage& document) {
    lumaroll::MemoryStream out;
    document.SaveToStream(out);
    return out.bytes().size();
}

} // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("LUMAROLL_MEDIA");
    // The clip is the first argument if given. Otherwise it is the named clip in LUMAROLL_MEDIA,
    // or in the shared media folder beside the source tree.
    const std::filesystem::path media =
        env != nullptr ? std::filesystem::path(env)
                       : std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    const std::string clip =
        argc > 1 ? argv[1] : (media / "vp8_720p_24fps_vorbis_30s.webm").string();
    lumaroll::TVideoDecoder decoder;
    if (lumaroll::OpenVideoFile(decoder, clip) != lumaroll::OpenUsable) {
        std::fprintf(stderr, "cannot open %s\n", clip.c_str());
        return 1;
    }
    const lumaroll::TVideoFacts facts = lumaroll::ReadVideoFacts(decoder);
    lumaroll::TFrameOptions options;
    // The output is 320 px wide, with the height kept in proportion by integer division: a
    // 1280x720 clip gives 320 * 720 / 1280 = 180.
    options.size = {100, true, true, 320, 320 * facts.FVideoHeight / facts.FVideoWidth, 0, 0};
    options.colors = 64;
    lumaroll::FramePreparer preparer;
    lumaroll::TGIFImage document;
    lumaroll::BgraImage frame;
    // FFrameDuration is in milliseconds and GIF delays are in hundredths of a second, so this
    // rounds ms / 10. At 24 fps, 41.67 / 10 + 0.5 = 4.67, which truncates to 5.
    const int delay = static_cast<int>(facts.FFrameDuration / 10 + 0.5);
    // Frame times are in microseconds, so only pictures before 10 s are added. Each one gets its
    // own graphic control extension carrying the delay.
    while (decoder.DecodeNextFrame() && decoder.FrameTime() < 10'000'000) {
        decoder.CopyFrameTo(frame);
        const int index = document.AddFrame(preparer.Prepare(frame, options));
        auto* control = &document.Frames.Frame(index)
                             ->FrameExtensions.Emplace<lumaroll::TGIFGraphicControlExtension>();
        control->SetFrameDelay(static_cast<std::uint16_t>(delay));
    }
    // The frame count and the size are taken before optimizing, so the timing below covers
    // OptimizeAnimation alone. The count printed later shows how many frames it left.
    const int frames = document.Frames.Count();
    const std::size_t before = saved(document);
    const auto start = std::chrono::steady_clock::now();
    document.OptimizeAnimation(lumaroll::kConversionOptimizeOptions, lumaroll::ReduceNone, 8,
                               lumaroll::DitherNearest);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t after = saved(document);
    std::printf("%s: %d frames of %dx%d, 64 colours\n",
                std::filesystem::path(clip).filename().c_str(), frames, options.size.width,
                options.size.height);
    std::printf(
        "  before optimizing %zu bytes, after %zu bytes (%.1f %%), %d frames left, %.2f s\n",
        before, after, 100.0 * static_cast<double>(after) / static_cast<double>(before),
        document.Frames.Count(), seconds);
    return 0;
}
