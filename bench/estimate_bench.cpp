// The size estimate against the real size, in process: for each video, the
// whole video as the clip at 20 % and the given colour counts, the estimate
// and the conversion into memory run alternately (medians of the rounds),
// and a table row gives the estimate's error and its time as a share of the
// conversion's. The video is opened once, as in the window. The last column
// is the floor under any estimate that looks near the clip's end: the time
// merely to get there from the start as the estimate skips forward (a seek
// to the last key picture the index knows, then decoding without the
// pictures nobody refers to), as a share of the conversion's. On a clip
// with one key picture that is decoding the whole clip.
// Run: build/bin/estimate_bench [--rounds N] [--colors 64,256] [--scale P] [--sample N] [video ...]
#include "convert/run/ConversionDriver.h"
#include "convert/size/SizeEstimate.h"
#include "gif/codec/MemoryStream.h"
#include "video/DecoderFrameSource.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace lumaroll;

struct QuietSink : ProgressSink {
    bool Report(const TProgressReport&) override { return true; }
    bool Advance() override { return true; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<std::string> mediaClips() {
    const std::filesystem::path dir =
        std::filesystem::path(LUMAROLL_SOURCE_DIR) / ".." / "shared" / "media";
    std::vector<std::string> clips;
    if (!std::filesystem::is_directory(dir)) {
        return clips;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".md" && ext != ".jpg" && ext != ".png" && ext != ".mp3" && ext != ".m4a" &&
            ext != ".ogg") {
            clips.push_back(entry.path().string());
        }
    }
    std::sort(clips.begin(), clips.end());
    return clips;
}

struct Options {
    int rounds = 3;
    std::vector<int> colors{64, 256};
    int scale = 20;
    int sample = 4;
    std::vector<std::string> clips;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            o.rounds = std::atoi(argv[++i]);
        } else if (a == "--scale" && i + 1 < argc) {
            o.scale = std::atoi(argv[++i]);
        } else if (a == "--sample" && i + 1 < argc) {
            o.sample = std::atoi(argv[++i]);
        } else if (a == "--colors" && i + 1 < argc) {
            o.colors.clear();
            for (char* p = argv[++i]; *p != '\0';) {
                o.colors.push_back(static_cast<int>(std::strtol(p, &p, 10)));
                p += *p == ',' ? 1 : 0;
            }
        } else {
            o.clips.push_back(a);
        }
    }
    if (o.clips.empty()) {
        o.clips = mediaClips();
    }
    return o;
}

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::printf(
        "| clip | colours | real | estimate | error | ± said | time share | decode floor |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    double worst = 0;
    double slowest = 0;
    for (const std::string& path : o.clips) {
        TVideoDecoder decoder;
        if (OpenVideoFile(decoder, path) != OpenUsable) {
            continue;
        }
        const TVideoFacts facts = ReadVideoFacts(decoder);
        for (const int colors : o.colors) {
            TGifJob params;
            params.size =
                ApplySizeRule(facts.FVideoWidth, facts.FVideoHeight, {.scale = o.scale}).options;
            params.colors = colors;
            params.samplingStep = o.sample;
            params.FFrameDuration = facts.FFrameDuration;
            params.FClipEnd = facts.FDuration;
            TDecoderFrameSource source(decoder, facts.FFrameDuration);
            QuietSink sink;
            std::vector<double> estimateTimes;
            std::vector<double> convertTimes;
            std::vector<double> decodeTimes;
            std::optional<TSizeEstimate> estimate;
            std::size_t real = 0;
            for (int round = 0; round < o.rounds; ++round) {
                estimateTimes.push_back(
                    seconds([&] { estimate = EstimateGifSize(source, params, sink); }));
                MemoryStream out;
                convertTimes.push_back(
                    seconds([&] { ConvertClipToStream(source, params, sink, out); }));
                real = out.bytes().size();
                decodeTimes.push_back(seconds([&] {
                    source.SeekToFrame(params.FClipStart, sink);
                    source.SkipForwardTo(params.FClipEnd, sink);
                }));
            }
            if (!estimate || real == 0) {
                continue;
            }
            const double error = static_cast<double>(estimate->bytes) / real - 1;
            const double share = median(estimateTimes) / median(convertTimes);
            worst = std::max(worst, std::abs(error));
            slowest = std::max(slowest, share);
            const double decodeFloor = median(decodeTimes) / median(convertTimes);
            std::printf("| %s | %d | %zu | %lld%s | %+.1f%% | %.0f%% | %.2f | %.2f |\n",
                        std::filesystem::path(path).filename().c_str(), colors, real,
                        static_cast<long long>(estimate->bytes), estimate->exact ? " (whole)" : "",
                        error * 100, estimate->relativeError * 100, share, decodeFloor);
            std::fflush(stdout);
        }
    }
    std::printf("\nworst error %.1f%%, largest time share %.2f\n", worst * 100, slowest);
    return 0;
}
