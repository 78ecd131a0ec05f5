// Frame preparation on 640x360 frames of a real clip: time per frame of
// scale + overlay + reduce (and of each step alone) at 4, 64 and 256
// colours, and the mean PSNR of the reduced frames against the unreduced
// ones, beside ffmpeg's per-frame palette mode on the same frames.
#include "convert/prepare/FrameColorReducer.h"
#include "convert/prepare/FrameScaler.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "video/VideoDecoder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak signal-to-noise ratio over raw bytes: the mean squared byte difference, then 10 log10(255²
// / mse). An mse of 1 gives about 48.13 dB. Identical input, whose mse is 0, is pinned at 99 so
// log10 never sees an infinite ratio.
double psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
    double sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(bytes);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Prefers the 640x360 clip from LUMAROLL_MEDIA or the shared media folder. Without it, ffmpeg
// makes a 10 s, 30 fps test pattern of the same size in the work folder, and that path is returned
// whatever the command's result.
std::string clipPath(const fs::path& work) {
    const char* env = std::getenv("LUMAROLL_MEDIA");
    const fs::path media =
        env != nullptr ? fs::path(env) : fs::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    const fs::path clip = media / "h264_640x360_fps179over6_40s.mp4";
    if (fs::exists(clip)) {
        return clip.string();
    }
    const std::string made = (work / "clip.mp4").string();
    std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=30 -t 10 -c:v "
                 "libx264 -pix_fmt yuv420p '" +
                 made + "'")
                    .c_str());
    return made;
}

} // namespace

int main(int argc, char** argv) {
    // An optional first argument sets the palette chooser's speed; std::atoi gives 0 for a
    // non-number.
    const int speed = argc > 1 ? std::atoi(argv[1]) : lumaroll::PaletteChooser::kDefaultSpeed;
    const fs::path work = fs::temp_directory_path() / "lumaroll-prepare-bench";
    fs::create_directories(work);
    const std::string clip = clipPath(work);

    // 30 frames spread over the clip.
    std::vector<lumaroll::BgraImage> frames;
    lumaroll::TVideoDecoder decoder;
    decoder.OpenFile(clip);
    // Keeps decoded pictures 0, 10, 20 and so on, until 30 are held or the clip ends. A clip of at
    // least 291 pictures therefore gives all 30.
    for (int n = 0; frames.size() < 30 && decoder.DecodeNextFrame(); ++n) {
        if (n % 10 == 0) {
            frames.emplace_back();
            decoder.CopyFrameTo(frames.back());
        }
    }
    const int w = 640, h = 360;
    lumaroll::RgbaImage mark;
    mark.resize(120, 40);
    // Builds a white 120x40 mark whose alpha rises with the column, (i % 120) * 2, from 0 at the
    // left edge to 238 at the right.
    for (int i = 0; i < 120 * 40; ++i) {
        mark.pixels[4 * i] = 255, mark.pixels[4 * i + 1] = 255, mark.pixels[4 * i + 2] = 255;
        mark.pixels[4 * i + 3] = static_cast<std::uint8_t>((i % 120) * 2);
    }

    // Scale and overlay alone; keep the composed frames for the colour steps.
    lumaroll::FrameScaler scaler;
    std::vector<lumaroll::RgbImage> composed(frames.size());
    auto start = Clock::now();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Every frame is scaled and cropped to 640x360 into composed, and the time is averaged
        // over frames.size().
        scaler.ScaleAndCropFrame(frames[i], composed[i], true, 100, w, h, 0, 0);
    }
    const double scaleTime = since(start) / static_cast<double>(frames.size());
    start = Clock::now();
    for (auto& picture : composed) {
        // Drawn at 500,300, the 120x40 mark covers x 500 to 619 and y 300 to 339, inside the
        // 640x360 frame.
        lumaroll::DrawWatermark(mark, picture, 500, 300);
    }
    const double overlayTime = since(start) / static_cast<double>(frames.size());

    // All composed frames go end to end into one raw file, which ffmpeg reads as rgb24 frames of
    // 640 x 360 x 3 = 691200 bytes each.
    const std::string raw = (work / "in.rgb").string();
    {
        std::ofstream out(raw, std::ios::binary);
        for (const auto& p : composed) {
            out.write(reinterpret_cast<const char*>(p.pixels.data()),
                      static_cast<std::streamsize>(p.byteCount()));
        }
    }
    std::printf("%zu frames of %dx%d from %s, quantizer speed %d\n", frames.size(), w, h,
                fs::path(clip).filename().c_str(), speed);
    std::printf("scale %.2f ms/frame, overlay %.2f ms/frame\n", scaleTime * 1000,
                overlayTime * 1000);
    std::printf("%7s %12s %12s %10s | %12s %10s\n", "colours", "reduce ms", "total ms", "PSNR dB",
                "ffmpeg ms", "PSNR dB");
    lumaroll::FrameColorReducer reducer(speed);
    for (int colors : {4, 64, 256}) {
        double quality = 0;
        start = Clock::now();
        std::vector<lumaroll::IndexedPicture> reduced;
        for (const auto& p : composed) {
            reduced.push_back(reducer.Reduce(p, colors));
        }
        const double reduceTime = since(start) / static_cast<double>(frames.size());
        // Each reduced frame is turned back into RGB through its own palette, so it can be
        // compared byte for byte with the frame it came from.
        for (std::size_t i = 0; i < composed.size(); ++i) {
            std::vector<std::uint8_t> back;
            for (std::uint8_t index : reduced[i].indices) {
                const lumaroll::Rgb& c = reduced[i].palette[index];
                back.insert(back.end(), {c.red, c.green, c.blue});
            }
            quality += psnr(back.data(), composed[i].pixels.data(), back.size());
        }
        quality /= static_cast<double>(composed.size());

        const std::string outRaw = (work / "out.rgb").string();
        // ffmpeg builds one palette per frame (stats_mode=single with new=1). It dithers with
        // Floyd-Steinberg below 256 colours and not at all at 256.
        const std::string dither = colors == 256 ? "none" : "floyd_steinberg";
        const std::string command =
            "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgb24 -s 640x360 -i '" + raw +
            "' -vf \"split[a][b];[a]palettegen=max_colors=" + std::to_string(colors) +
            ":stats_mode=single:reserve_transparent=0[p];[b][p]paletteuse=new=1:dither=" + dither +
            "\" -f rawvideo -pix_fmt rgb24 '" + outRaw + "'";
        start = Clock::now();
        std::system(command.c_str());
        // This time includes starting ffmpeg and writing its file, averaged over the frames.
        const double peerTime = since(start) / static_cast<double>(frames.size());
        std::ifstream in(outRaw, std::ios::binary);
        std::vector<std::uint8_t> peer((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        double peerQuality = 0;
        const std::size_t frameBytes = static_cast<std::size_t>(w) * h * 3;
        // Only whole frames present in ffmpeg's output are compared. The sum is still divided by
        // the full frame count, so frames it did not write add 0 dB to the mean.
        for (std::size_t i = 0; i < composed.size() && (i + 1) * frameBytes <= peer.size(); ++i) {
            peerQuality +=
                psnr(peer.data() + i * frameBytes, composed[i].pixels.data(), frameBytes);
        }
        peerQuality /= static_cast<double>(composed.size());
        // The total is scale, overlay and reduce per frame; ffmpeg's column covers only its own
        // run.
        std::printf("%7d %12.2f %12.2f %10.2f | %12.2f %10.2f\n", colors, reduceTime * 1000,
                    (scaleTime + overlayTime + reduceTime) * 1000, quality, peerTime * 1000,
                    peerQuality);
    }
    std::printf("goal: PSNR at least ffmpeg's at every colour count\n");
    fs::remove_all(work);
    return 0;
}
