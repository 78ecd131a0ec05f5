// The player's transport on a made-up video: stepping both ways by pictures
// and key frames, seeking fast and exactly (in the background too, and
// stopped), playing to a stop time.
#include "app/player/PlayerController.h"

#include "support/FfmpegTools.h"
#include "video/DecoderPlayerSource.h"
#include "video/VideoOpen.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <thread>
#include <vector>

namespace lumaroll {
namespace {

// Pictures every 40 ms, a key frame every 5th (0, 5, 10, ...).
class FakePlayerSource final : public TPlayerSource {
public:
    explicit FakePlayerSource(int count, bool slowSeeks = false)
        : count_(count), slowSeeks_(slowSeeks) {}

    static std::int64_t TimeOf(int i) { return std::int64_t{i} * 40000; }

    bool SeekToFrame(std::int64_t target, ProgressSink& sink) override {
        return SeekExact(target, &sink);
    }
    bool DecodeNextFrame() override {
        if (current_ + 1 >= count_) {
            end_ = true;
            return false;
        }
        ++current_;
        return true;
    }
    std::int64_t FrameTime() const override { return current_ >= 0 ? TimeOf(current_) : kNoTime; }
    std::int64_t FrameDuration() const override { return 40000; }
    bool EndOfStream() const override { return end_; }
    bool CopyFrameTo(BgraImage& image) override {
        if (current_ < 0) {
            return false;
        }
        image.resize(8, 4);
        std::fill(image.pixels.begin(), image.pixels.end(), static_cast<std::uint8_t>(current_));
        return true;
    }
    bool PreviousFrame() override { return current_ > 0 && moveTo(current_ - 1); }
    bool NextKeyFrame() override {
        const int next = (current_ / 5 + 1) * 5;
        return next < count_ && moveTo(next);
    }
    bool PreviousKeyFrame() override {
        const int previous = (current_ - 1) / 5 * 5;
        return current_ > 0 && moveTo(previous);
    }
    bool SeekBackwardTo(std::int64_t target) override {
        ++backwardSeeks;
        current_ = keyAtOrBefore(target) - 1;
        end_ = false;
        return true;
    }
    bool SeekNear(std::int64_t target) override { return moveTo(keyAtOrBefore(target)); }
    bool SeekExact(std::int64_t target, ProgressSink* sink) override {
        // (A slow source has no index: it decodes from the start.)
        current_ = slowSeeks_ ? -1 : keyAtOrBefore(target) - 1;
        end_ = false;
        while (DecodeNextFrame() && FrameTime() < target) {
            if (slowSeeks_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (sink != nullptr && !sink->Advance()) {
                throw StopRequested{};
            }
        }
        if (end_) {
            current_ = count_ - 1; // past the last picture: on the last one
        }
        return current_ >= 0;
    }

    int backwardSeeks = 0;

private:
    int keyAtOrBefore(std::int64_t t) const {
        const auto i = static_cast<int>(std::clamp<std::int64_t>(t / 40000, 0, count_ - 1));
        return i / 5 * 5;
    }
    bool moveTo(int i) {
        current_ = i;
        end_ = false;
        return true;
    }

    int count_;
    bool slowSeeks_;
    int current_ = -1;
    bool end_ = false;
};

} // namespace

class PlayerControllerTest : public QObject {
    Q_OBJECT

    // A controller over a fake of count pictures, standing on picture at.
    static FakePlayerSource* open(TPlayerController& player, int count, int at = 0,
                                  bool slowSeeks = false) {
        auto source = std::make_unique<FakePlayerSource>(count, slowSeeks);
        FakePlayerSource* fake = source.get();
        player.Open(std::move(source), 40.0, FakePlayerSource::TimeOf(count));
        player.Seek(FakePlayerSource::TimeOf(at), TPlayerController::SeekKind::Exact);
        return fake;
    }
    static int at(const TPlayerController& player) {
        return static_cast<int>(player.Position() / 40000);
    }

private slots:
    void stepsByPicturesAndKeyFrames() {
        TPlayerController player;
        QVERIFY2(!player.StepNext(), "nothing open");
        open(player, 23, 7);
        QVERIFY(player.StepNext());
        QCOMPARE(at(player), 8);
        QVERIFY(player.StepPrevious());
        QVERIFY(player.StepPrevious());
        QCOMPARE(at(player), 6);
        QVERIFY(player.StepNextKey());
        QCOMPARE(at(player), 10);
        // Back from inside a group lands on its key frame; from a key frame
        // on the one before.
        QVERIFY(player.StepNext());
        QVERIFY(player.StepPreviousKey());
        QCOMPARE(at(player), 10);
        QVERIFY(player.StepPreviousKey());
        QCOMPARE(at(player), 5);
        // The ends.
        player.Seek(0, TPlayerController::SeekKind::Exact);
        QVERIFY(!player.StepPrevious());
        QVERIFY(!player.StepPreviousKey());
        QCOMPARE(at(player), 0);
        // Past the last key frame, the next one is the last picture.
        player.Seek(FakePlayerSource::TimeOf(21), TPlayerController::SeekKind::Exact);
        QVERIFY(player.StepNextKey());
        QCOMPARE(at(player), 22);
        QVERIFY(!player.StepNext());
        QVERIFY(!player.StepNextKey());
        BgraImage picture;
        QVERIFY(player.CopyPicture(picture));
        QCOMPARE(int(picture.pixels[0]), 22);
    }

    void stepsBackToThePreviousKeyFrameOfRealStreams() {
        // Key frames a fifth of a second apart (closer than the player's
        // one-second fallback), with B-frames, in MP4 and MPEG-TS.
        QTemporaryDir dir;
        for (const char* name : {"short-gop.mp4", "short-gop.ts"}) {
            const std::string path = dir.filePath(name).toStdString();
            test::makeTestClip(path, "160x120", 25, 3, "-g 5 -keyint_min 5 -sc_threshold 0 -bf 2");
            TVideoDecoder decoder;
            QCOMPARE(OpenVideoFile(decoder, path), OpenUsable);
            const TVideoFacts facts = ReadVideoFacts(decoder);
            TPlayerController player;
            player.Open(std::make_unique<TDecoderPlayerSource>(decoder, facts.FFrameDuration),
                        facts.FFrameDuration, facts.FDuration);
            std::vector<std::int64_t> keys;
            QVERIFY(player.StepNext());
            keys.push_back(player.Position());
            while (player.StepNextKey()) {
                keys.push_back(player.Position());
            }
            // Past the last key frame the step went to the last picture.
            QCOMPARE(keys.back(), FakePlayerSource::TimeOf(74));
            keys.pop_back();
            QVERIFY2(keys.size() >= 10, name);
            for (std::size_t k = 1; k + 1 < keys.size(); ++k) {
                // From a key frame to the one before; from inside its group
                // to the key frame itself.
                QVERIFY(player.Seek(keys[k], TPlayerController::SeekKind::Exact));
                QVERIFY(player.StepPreviousKey());
                QCOMPARE(player.Position(), keys[k - 1]);
                QVERIFY(player.Seek(keys[k] + 50000, TPlayerController::SeekKind::Exact));
                QVERIFY(player.StepPreviousKey());
                QCOMPARE(player.Position(), keys[k]);
            }
        }
    }

    void seeksFastToAKeyFrameAndExactlyToThePicture() {
        TPlayerController player;
        open(player, 40);
        QVERIFY(player.Seek(FakePlayerSource::TimeOf(13) + 1, TPlayerController::SeekKind::Fast));
        QCOMPARE(at(player), 10);
        QVERIFY(player.Seek(FakePlayerSource::TimeOf(13) + 1, TPlayerController::SeekKind::Exact));
        QCOMPARE(at(player), 14); // "the first picture at or after the target"
        QVERIFY(player.Seek(FakePlayerSource::TimeOf(90), TPlayerController::SeekKind::Exact));
        QCOMPARE(at(player), 39); // "past the end: the last picture"
    }

    void seeksInTheBackgroundAndStops() {
        TPlayerController player;
        open(player, 400, 0, true);
        QSignalSpy finished(&player, &TPlayerController::SeekFinished);
        player.SeekInBackground(FakePlayerSource::TimeOf(4));
        QVERIFY(player.Busy());
        QVERIFY2(!player.StepNext(), "the source is the seek's meanwhile");
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!player.Busy());
        QCOMPARE(at(player), 4);
        // A long seek stopped: no result comes, and the player is free again.
        finished.clear();
        player.SeekInBackground(FakePlayerSource::TimeOf(399));
        QTest::qWait(20);
        player.StopSeek();
        QVERIFY(!player.Busy());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(at(player) < 399);
        QVERIFY(player.StepNext());
    }

    void playsToTheStopTimeInOrder() {
        TPlayerController player;
        open(player, 50, 2);
        QSignalSpy played(&player, &TPlayerController::Played);
        QSignalSpy ended(&player, &TPlayerController::PlaybackEnded);
        QVERIFY(player.Play(FakePlayerSource::TimeOf(8), nullptr));
        QVERIFY(player.Playing());
        QVERIFY2(!player.Play(0, nullptr), "already playing");
        QVERIFY(ended.wait(5000));
        QVERIFY(!player.Playing());
        QVERIFY(!played.isEmpty());
        std::int64_t previous = FakePlayerSource::TimeOf(2);
        for (const QList<QVariant>& frame : played) {
            const auto time = frame.first().value<std::int64_t>();
            QVERIFY(time > previous);
            previous = time;
        }
        QCOMPARE(previous, FakePlayerSource::TimeOf(8));
        QCOMPARE(at(player), 8);
        // Pause stops a playback at once, the source the caller's again.
        QVERIFY(player.Play(kNoTime, nullptr));
        player.Pause();
        QVERIFY(!player.Playing());
        QVERIFY(player.StepNext());
    }
};

} // namespace lumaroll

QTEST_MAIN(lumaroll::PlayerControllerTest)
#include "PlayerControllerTest.moc"
