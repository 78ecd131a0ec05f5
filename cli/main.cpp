// lumaroll-cli: the conversion without the window, for scripts and batches.
#include "CliOptions.h"
#include "TerminalProgress.h"
#include "convert/jobs/SaveCheck.h"
#include "convert/jobs/SaveGif.h"
#include "convert/output/AtomicFile.h"
#include "convert/output/GifTarget.h"
#include "convert/prepare/SizeRule.h"
#include "convert/run/ConversionDriver.h"
#include "convert/size/SizeEstimate.h"
#include "convert/size/SizeFit.h"
#include "picture/WatermarkPicture.h"
#include "video/DecoderFrameSource.h"
#include "video/MediaTime.h"
#include "video/VideoDecoder.h"
#include "video/VideoOpen.h"
#include "video/VideoSeek.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace lumaroll;
using cli::CliOptions;

constexpr const char* kCannotLoad = "Cannot load library!";

// A text as a JSON string.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The time of the picture an accurate seek lands on, as a mark the user sets;
// a target past the last picture means the last picture.
std::int64_t markAt(TVideoDecoder& decoder, std::int64_t target, double frameMs) {
    if (SeekToTime(decoder, target, {.accurate = true, .frameDurationMs = frameMs})) {
        return decoder.FrameTime();
    }
    std::int64_t last = decoder.FrameTime();
    if (last == kNoTime) {
        decoder.SeekTo(SeekBackward, 0);
        while (decoder.DecodeNextFrame()) {
            last = decoder.FrameTime();
        }
    }
    return last == kNoTime ? 0 : last;
}

// The watermark picture, read as the window reads it (with the same limits,
// checked from the picture's header before anything is decoded).
RgbaImage loadWatermark(const std::string& path) {
    FileProblem problem = FileProblem::None;
    std::optional<RgbaImage> mark = ReadWatermarkRgba(path, &problem);
    if (problem != FileProblem::None) {
        throw std::runtime_error("Cannot read the watermark picture \"" + path +
                                 "\": " + FileProblemText(problem));
    }
    if (!mark) {
        throw std::runtime_error("Cannot read the watermark picture \"" + path +
                                 "\" (no picture, or larger than 16384 pixels a side or 64 "
                                 "megapixels)");
    }
    return std::move(*mark);
}

// The size options as the window would hold them; raises a usage error for
// values outside the window's ranges.
TSizeState sizeFor(const CliOptions& o, int videoWidth, int videoHeight) {
    const TSizeOptions in{.scale = o.gif.size.scale,
                          .custom = o.customSize,
                          .stretch = o.customSize ? o.stretch : true,
                          .width = o.width,
                          .height = o.height,
                          .x = o.x,
                          .y = o.y};
    const TSizeState bounds = ApplySizeRule(videoWidth, videoHeight, {.scale = o.gif.size.scale});
    if (o.customSize) {
        if (o.width > bounds.widthMax) {
            throw cli::UsageError{"--size width must be at most the scaled width " +
                                  std::to_string(bounds.widthMax)};
        }
        if (o.height > bounds.heightMax) {
            throw cli::UsageError{"--size height must be at most the scaled height " +
                                  std::to_string(bounds.heightMax)};
        }
        if (o.x > bounds.xMax || o.y > bounds.yMax) {
            throw cli::UsageError{"--offset must lie inside the scaled frame of " +
                                  std::to_string(bounds.widthMax) + "x" +
                                  std::to_string(bounds.heightMax)};
        }
    }
    const TSizeState state = ApplySizeRule(videoWidth, videoHeight, in);
    if (state.options.scale < o.gif.size.scale &&
        std::max(ScaledSize(videoWidth, o.gif.size.scale),
                 ScaledSize(videoHeight, o.gif.size.scale)) > kGifSideMax) {
        throw cli::UsageError{"--scale " + std::to_string(o.gif.size.scale) +
                              " makes the GIF larger than " + std::to_string(kGifSideMax) +
                              " pixels; at most " + std::to_string(state.options.scale) +
                              " for this video"};
    }
    return state;
}

// A clip of an open video with the settings of the command line.
struct Job {
    TVideoDecoder decoder;
    TVideoFacts facts;
    TGifJob gif;
    // The end asked for, where the pictures end well before it (a file cut
    // short): the GIF then holds part of the clip only.
    std::optional<std::int64_t> cutEnd;
};

// Whether the pictures end well before the duration the file states (a
// file cut short whose index still promises the whole length).
bool endsEarly(std::int64_t lastPicture, const TVideoFacts& facts) {
    const auto frameUs = static_cast<std::int64_t>(facts.FFrameDuration * 1000.0);
    return facts.FDuration - frameUs - lastPicture > ClipCutTolerance(facts.FFrameDuration);
}

void warnEndsEarly(std::int64_t lastPicture, const TVideoFacts& facts) {
    std::fprintf(stderr,
                 "Warning: the pictures end at %s, well before the stated length of %s: the "
                 "file may be cut short.\n",
                 FormatMediaTime(lastPicture).c_str(), FormatMediaTime(facts.FDuration).c_str());
}

int runInfo(const CliOptions& o) {
    TVideoDecoder decoder;
    const OpenResult result = OpenVideoFile(decoder, o.video);
    if (result != OpenUsable) {
        // JSON keeps the open result's number for scripts; the text says why.
        if (o.json) {
            std::printf("{\"result\": %d}\n", static_cast<int>(result));
        }
        std::fprintf(stderr, "%s\n%s\n", OpenResultText(result), o.video.c_str());
        return 1;
    }
    const TVideoFacts facts = ReadVideoFacts(decoder);
    char rate[64];
    std::snprintf(rate, sizeof rate, "%d/%d", facts.rateNum, facts.rateDen);
    char frameMs[64];
    std::snprintf(frameMs, sizeof frameMs, "%.6f", facts.FFrameDuration);
    // Key, value, and whether the value is a number in JSON. (JSON also
    // starts with the open result, 1 for a usable video, as it always has.)
    std::vector<std::tuple<std::string, std::string, bool>> lines = {
        {"format", decoder.FormatName(), false},
        {"width", std::to_string(facts.FVideoWidth), true},
        {"height", std::to_string(facts.FVideoHeight), true},
        {"rotation", std::to_string(decoder.Orientation().Degrees()), true},
        {"frame_rate", rate, false},
        {"frame_duration_ms", frameMs, true},
        {"frame_count", std::to_string(decoder.CountPictures()), true},
        {"color_matrix", decoder.ColorMatrixName(), false},
        {"color_range", decoder.ColorRangeName(), false},
        {"duration_us", std::to_string(facts.FDuration), true},
        {"duration", FormatMediaTime(facts.FDuration), false},
    };
    // Where the pictures really end (a seek past the end lands there).
    const std::int64_t last = markAt(decoder, facts.FDuration + 1000000, facts.FFrameDuration);
    lines.emplace_back("last_picture_us", std::to_string(last), true);
    lines.emplace_back("last_picture", FormatMediaTime(last), false);
    if (endsEarly(last, facts)) {
        warnEndsEarly(last, facts);
    }
    if (o.json) {
        lines.insert(lines.begin(), {"result", std::to_string(static_cast<int>(result)), true});
        std::string text = "{";
        for (const auto& [key, value, number] : lines) {
            text += (text.size() > 1 ? ", " : "") + jsonString(key) + ": " +
                    (number ? value : jsonString(value));
        }
        std::printf("%s}\n", text.c_str());
    } else {
        for (const auto& [key, value, number] : lines) {
            std::printf("%s: %s\n", key.c_str(), value.c_str());
        }
    }
    return 0;
}

// Opens the video and sets the job up; nothing (reported) when the video
// cannot be opened. Raises usage errors for settings the video rules out.
std::unique_ptr<Job> openJob(const CliOptions& o) {
    auto job = std::make_unique<Job>();
    if (const OpenResult result = OpenVideoFile(job->decoder, o.video); result != OpenUsable) {
        std::fprintf(stderr, "%s\n%s\n", OpenResultText(result), o.video.c_str());
        return nullptr;
    }
    job->facts = ReadVideoFacts(job->decoder);
    const TVideoFacts& facts = job->facts;
    const TSizeState size = sizeFor(o, facts.FVideoWidth, facts.FVideoHeight);
    std::shared_ptr<const RgbaImage> watermark;
    if (!o.watermark.empty()) {
        watermark = std::make_shared<const RgbaImage>(loadWatermark(o.watermark));
    }
    if (o.start && *o.start > facts.FDuration) {
        throw cli::UsageError{"--start lies past the end of the video (" +
                              FormatMediaTime(facts.FDuration) + ")"};
    }
    TGifJob& gif = job->gif;
    gif = o.gif;
    gif.videoFile = o.video;
    gif.videoWidth = facts.FVideoWidth;
    gif.videoHeight = facts.FVideoHeight;
    gif.FFrameDuration = facts.FFrameDuration;
    gif.FClipStart = markAt(job->decoder, o.start.value_or(0), facts.FFrameDuration);
    gif.FClipEnd =
        markAt(job->decoder, o.end.value_or(facts.FDuration + 1000000), facts.FFrameDuration);
    if (gif.FClipEnd < gif.FClipStart) {
        throw cli::UsageError{"--end lies before --start"};
    }
    // No picture near the end asked for (at most the stated length): the
    // file ends before it says it does.
    if (const std::int64_t asked = std::min(o.end.value_or(facts.FDuration), facts.FDuration);
        asked - gif.FClipEnd > ClipCutTolerance(facts.FFrameDuration) &&
        endsEarly(gif.FClipEnd, facts)) {
        job->cutEnd = asked;
    }
    gif.size = size.options;
    gif.watermark = std::move(watermark);
    gif.FWMPosX = o.wmX;
    gif.FWMPosY = o.wmY;
    gif.maxBytes = o.maxSize.value_or(0);
    gif.threads = o.threads;
    gif.Normalize();
    return job;
}

// What the checks before a save found, as notes.
void printSizeNotes(const TSaveFindings& findings) {
    for (const std::string& line : SaveFindingLines(findings)) {
        std::fprintf(stderr, "note: %s\n", line.c_str());
    }
}

// What a fit chose, said after the GIF was written.
void sayFit(const TSizeFit& fit, const CliOptions& o) {
    const std::string quality = fit.quality ? ", expected " + QualityText(*fit.quality) : "";
    std::fprintf(stderr, "Chosen to fit %s: %s (%s)%s.\n", SizeText(*o.maxSize).c_str(),
                 fit.chosen.c_str(), SizeText(fit.bytes).c_str(), quality.c_str());
}

// A clip that the file's pictures end before, said as a cut the
// conversion met (unless it has said one already).
void sayCut(const Job& job, cli::TerminalProgress& progress) {
    if (job.cutEnd && !progress.ClipCut()) {
        progress.ShowClipCut(job.gif.FClipEnd, *job.cutEnd);
    }
}

// The closing line of a written GIF: a success only where it holds the
// whole clip (a cut was already warned of, even with -q).
void sayWritten(const CliOptions& o, const cli::TerminalProgress& progress) {
    if (progress.ClipCut()) {
        std::fprintf(stderr, "The GIF file was created, with part of the clip only.\n%s\n",
                     o.output.c_str());
    } else if (!o.quiet) {
        std::fprintf(stderr, "The GIF file was created successfully.\n%s\n", o.output.c_str());
    }
}

// True (and said) when the conversion needs more memory than the machine
// has: it would only end in swapping or the kernel's out-of-memory killer.
bool exceedsMemory(const TSaveFindings& findings, std::int64_t machine) {
    if (!findings.tooMuchMemory) {
        return false;
    }
    std::fprintf(stderr,
                 "This GIF would take about %lld MB of memory while it is made, more than this "
                 "computer has (%lld MB); nothing was written.\n",
                 static_cast<long long>((findings.memoryBytes + (1 << 20) - 1) >> 20),
                 static_cast<long long>(machine >> 20));
    return true;
}

int runConvert(const CliOptions& o) {
    RequireGifTarget(o.video, o.output, o.watermark);
    const std::unique_ptr<Job> job = openJob(o);
    if (!job) {
        return 1;
    }
    const std::int64_t machine = MachineMemory();
    const TSaveFindings findings = CheckBeforeSave(
        job->gif, {.maxFrames = kDefaultMaxFrameCountAsk, .maxSide = kDefaultMaxWHAsk}, machine);
    if (exceedsMemory(findings, machine)) {
        return 1;
    }
    cli::TerminalProgress progress(o.quiet);
    if (!o.maxSize) {
        printSizeNotes(findings);
    }
    const auto note = [&o, &progress](const std::string& line) {
        if (!o.quiet) {
            progress.Finish();
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    };
    TDecoderFrameSource source(job->decoder, job->facts.FFrameDuration);
    const TSaveResult saved = SaveGif(source, job->gif, o.output, progress, note);
    progress.Finish();
    switch (saved.outcome) {
    case TSaveOutcome::Written:
        break;
    case TSaveOutcome::Cancelled:
        std::fprintf(stderr, "Cancelled.\n");
        return 1;
    case TSaveOutcome::NoFit:
        std::fprintf(stderr,
                     "Even the smallest settings make a GIF larger than %s; nothing was "
                     "written.\n",
                     SizeText(*o.maxSize).c_str());
        return 1;
    case TSaveOutcome::StartNotReached:
        return 1; // the sink has said so
    }
    if (saved.fit) {
        sayFit(*saved.fit, o);
    }
    sayCut(*job, progress);
    sayWritten(o, progress);
    return 0;
}

int runEstimate(const CliOptions& o) {
    const std::unique_ptr<Job> job = openJob(o);
    if (!job) {
        return 1;
    }
    cli::TerminalProgress progress(o.quiet);
    TDecoderFrameSource source(job->decoder, job->facts.FFrameDuration);
    const auto estimate = EstimateGifSize(source, job->gif, progress);
    progress.Finish();
    if (!estimate) {
        if (progress.Interrupted()) {
            std::fprintf(stderr, "Cancelled.\n");
        }
        return 1;
    }
    if (o.json) {
        std::printf("{\"bytes\": %lld, \"relative_error\": %.3f, \"frames\": %lld, "
                    "\"duration_s\": %.2f, \"exact\": %s}\n",
                    static_cast<long long>(estimate->bytes), estimate->relativeError,
                    static_cast<long long>(estimate->frames),
                    static_cast<double>(estimate->hundredths) / 100.0,
                    estimate->exact ? "true" : "false");
    } else {
        std::printf("%s\n", EstimateText(*estimate).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) then fails the write like a full disk,
    // which is reported and cleaned up, instead of killing the program and
    // leaving its temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const CliOptions options = cli::ParseCommandLine(args);
        if (options.command == "help") {
            std::fputs(cli::UsageText().c_str(), stdout);
            return 0;
        }
        if (options.command == "version") {
            std::printf("lumaroll-cli %s\n", LUMAROLL_VERSION);
            return 0;
        }
        if (!TVideoDecoder::LibrariesLoaded()) {
            std::fprintf(stderr, "%s\n", kCannotLoad);
            return 1;
        }
        if (options.command == "info") {
            return runInfo(options);
        }
        return options.command == "estimate" ? runEstimate(options) : runConvert(options);
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "lumaroll-cli: %s\n%sTry 'lumaroll-cli --help'.\n", e.message.c_str(),
                     args.empty() ? cli::ShortUsage().c_str() : "");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumaroll-cli: %s\n", e.what());
        return 1;
    }
}
