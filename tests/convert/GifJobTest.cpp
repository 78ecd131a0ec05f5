// The GIF job's option table: the settings file's keys and the command
// line's options read and write the same job, stored files keep their
// meaning, and values out of range are held or refused.
#include "cli/CliOptions.h"
#include "convert/run/GifOptions.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace lumaroll {
namespace {

using Stored = std::map<std::string, std::string>;

// Builds a job from a key-to-text map. A missing key gives std::nullopt, so that option keeps its
// default; a present value is parsed with std::stoi.
TGifJob readStored(const Stored& stored) {
    TGifJob job;
    ReadGifOptions(job, [&stored](const std::string& key) -> std::optional<int> {
        const auto at = stored.find(key);
        if (at == stored.end()) {
            return std::nullopt;
        }
        return std::stoi(at->second);
    });
    return job;
}

// Each key and value that WriteGifOptions hands over is stored as decimal text, so
// readStored(writeStored(job)) is the full settings round trip.
Stored writeStored(const TGifJob& job) {
    Stored stored;
    WriteGifOptions(
        job, [&stored](const std::string& key, int value) { stored[key] = std::to_string(value); });
    return stored;
}

// A job whose every table option differs from its default.
TGifJob unusualJob() {
    TGifJob job;
    job.size.scale = 35;
    job.speed = 150;
    job.samplingStep = 3;
    job.colors = 128;
    job.loop = false;
    job.lossy = 20;
    job.pingPong = true;
    job.reverse = true;
    job.endPause = 75;
    return job;
}

void expectSameOptions(const TGifJob& a, const TGifJob& b) {
    // The values are compared through the table's own getters, so every option in GifOptions is
    // checked and each mismatch names its key.
    for (const TGifOption& o : GifOptions()) {
        EXPECT_EQ(o.get(a), o.get(b)) << o.key;
    }
}

TEST(GifJob, RoundTripsThroughTheSettingsKeysAndTheCommandLine) {
    const TGifJob job = unusualJob();
    for (const TGifOption& o : GifOptions()) {
        // If an option sat at its fallback, a value lost on the way would still read back as
        // equal, so every option must differ from its fallback first.
        ASSERT_NE(o.get(job), o.fallback) << o.key << " is not tried away from its default";
    }
    expectSameOptions(readStored(writeStored(job)), job);
    EXPECT_TRUE(readStored(writeStored(job)).SameGif(job));

    std::vector<std::string> args = {"convert", "v.mp4", "-o", "v.gif"};
    for (const TGifOption& o : GifOptions()) {
        const std::string option = o.option;
        // A flag is written as its option or its "--no-" form: "--ping-pong" becomes
        // "--no-ping-pong" by dropping its first two characters.
        if (o.kind == TGifOption::Kind::Flag) {
            args.push_back(o.get(job) != 0 ? option : "--no-" + option.substr(2));
        } else {
            args.push_back(option);
            args.push_back(std::to_string(o.get(job)));
        }
    }
    expectSameOptions(cli::ParseCommandLine(args).gif, job);
}

TEST(GifJob, StoredSettingsKeepTheirMeaning) {
    // The lists store their index; a missing key is the default; numbers
    // out of range are held at the nearest end, list indexes out of range
    // give the default.
    const TGifJob read = readStored({{"Scale", "35"},
                                     {"Speed", "9999"},
                                     {"FrameCount", "3"},
                                     {"Color", "6"},
                                     {"Loop", "0"},
                                     {"Lossy", "-5"}});
    EXPECT_EQ(read.size.scale, 35);
    // Speed 9999 lies above the range and is held at kSpeedMax; in the same way, Lossy -5 is read
    // as kLossyOff.
    EXPECT_EQ(read.speed, kSpeedMax);
    // Lists are stored by index. Colour index 6 is the seventh of 4, 8, 16, 32, 64, 128, 256, so
    // it reads as 256; FrameCount 3 reads as a sampling step of 4.
    EXPECT_EQ(read.samplingStep, 4);
    EXPECT_EQ(read.colors, 256);
    EXPECT_FALSE(read.loop);
    EXPECT_EQ(read.lossy, kLossyOff);
    // PingPong and the end pause are absent from the map, so they keep their defaults.
    EXPECT_FALSE(read.pingPong);
    EXPECT_EQ(read.endPause, 0);

    // An index outside a list is not held at the nearest end, unlike numbers; it falls back to the
    // default.
    const TGifJob outOfList = readStored({{"FrameCount", "42"}, {"Color", "-1"}});
    EXPECT_EQ(outOfList.samplingStep, kDefaultSamplingStep);
    EXPECT_EQ(outOfList.colors, kDefaultColors);

    const Stored written = writeStored(unusualJob());
    // This is the reverse of the read: sampling step 3 is written as index 2, and 128 colours as
    // index 5.
    EXPECT_EQ(written.at("FrameCount"), "2");
    EXPECT_EQ(written.at("Color"), "5");
    EXPECT_EQ(written.at("Loop"), "0");
    EXPECT_EQ(written.at("PingPong"), "1");
}

TEST(GifJob, TheCommandLineRefusesValuesTheTableDoesNotAllow) {
    // Returns the UsageError message, or an empty string when the command line is accepted.
    const auto refused = [](std::vector<std::string> options) {
        std::vector<std::string> args = {"convert", "v.mp4", "-o", "v.gif"};
        args.insert(args.end(), options.begin(), options.end());
        try {
            cli::ParseCommandLine(args);
        } catch (const cli::UsageError& e) {
            return e.message;
        }
        return std::string();
    };
    EXPECT_EQ(refused({"--end-pause", "6001"}),
              "--end-pause must be a whole number from 0 to 6000 (got \"6001\")");
    EXPECT_EQ(refused({"--colors", "100"}),
              "--colors must be one of 4, 8, 16, 32, 64, 128, 256 (got \"100\")");
    EXPECT_EQ(refused({"--ping-pong", "--end-pause", "0"}), "");
}

TEST(GifJob, NormalizeHoldsEveryOptionInItsRange) {
    TGifJob job;
    job.speed = 1;
    // Normalize gives an unlisted colour count the default, while the command line refuses one.
    job.colors = 100;
    job.endPause = -3;
    job.FWMPosX = 1 << 30;
    job.videoWidth = 160;
    job.videoHeight = 90;
    job.size.scale = 1; // a 1-pixel GIF: the size rule raises it
    job.Normalize();
    EXPECT_EQ(job.speed, kSpeedMin);
    EXPECT_EQ(job.colors, kDefaultColors);
    EXPECT_EQ(job.endPause, 0);
    EXPECT_EQ(job.FWMPosX, kWatermarkPosMax);
    // The size rule raises a 1% scale of a 160x90 video, so the height ends at least at kSizeMin.
    EXPECT_GE(job.size.height, kSizeMin);
}

} // namespace
} // namespace lumaroll
