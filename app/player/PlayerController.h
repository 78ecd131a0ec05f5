#pragma once

#include "video/BgraImage.h"
#include "video/PlayerSource.h"
#include "video/StopFlagSink.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace lumaroll {

class TFramePlayer;

// The player behind the window: it owns the open video's pictures and the
// threads that move through them (playback ahead, an exact seek in the
// background), and gives the window a narrow transport: step, seek with a
// kind, play and pause, the picture it stands on. While it plays or seeks
// in the background the source is the thread's: every other move waits
// until it is over (Busy) or stops the playback first.
class TPlayerController : public QObject {
    Q_OBJECT
public:
    enum class SeekKind {
        Fast,  // a key frame near the target (while the user scrubs)
        Exact, // the first picture at or after the target
    };

    explicit TPlayerController(QObject* parent = nullptr);
    ~TPlayerController() override;
    TPlayerController(const TPlayerController&) = delete;
    TPlayerController& operator=(const TPlayerController&) = delete;

    // Takes over an open video (the one before is closed); frameDurationMs:
    // one source frame, duration: the video's length (microseconds).
    void Open(std::unique_ptr<TPlayerSource> source, double frameDurationMs, std::int64_t duration);
    void Close();
    bool IsOpen() const { return source_ != nullptr; }
    // The open source (nullptr when none); for reading, while not Busy.
    const TPlayerSource* Source() const { return source_.get(); }

    // One picture on or back, one key frame on or back (on past the last
    // key frame: the last picture); false where the player did not move
    // (busy, at an end, nothing open). Playback stops first.
    bool StepNext();
    bool StepPrevious();
    bool StepNextKey();
    bool StepPreviousKey();
    bool Seek(std::int64_t target, SeekKind kind);
    // An exact seek on a thread of its own; SeekFinished follows unless it
    // is stopped first.
    void SeekInBackground(std::int64_t target);
    // Stops a background seek at the picture it has reached.
    void StopSeek();
    bool Seeking() const { return seeking_; }

    // Plays from the picture on show to the first one at or after stopTime
    // (kNoTime: to the end); prepare runs on the playing thread for each
    // picture that will be shown. False where it cannot start.
    bool Play(std::int64_t stopTime, std::function<void(BgraImage&)> prepare);
    // Stops playing; the source stands on the last picture decoded.
    void Pause();
    bool Playing() const { return player_ != nullptr; }
    bool Busy() const { return seeking_; }

    // The time of the picture the source stands on (kNoTime: none yet).
    std::int64_t Position() const;
    bool CopyPicture(BgraImage& picture);
    std::int64_t Duration() const { return duration_; }

signals:
    // A picture of the playback is due now.
    void Played(std::int64_t time, const lumaroll::BgraImage& picture);
    // The playback ended by itself (the stop time or the video's end).
    void PlaybackEnded();
    // A background seek ended: on its picture, or not (reached false).
    void SeekFinished(bool reached);

private:
    void tick();
    void stopPlayer();
    void seekDone(bool reached, int generation);

    std::unique_ptr<TPlayerSource> source_;
    double frameDurationMs_ = 40.0;
    std::int64_t duration_ = 0;
    std::unique_ptr<TFramePlayer> player_;
    QTimer playTimer_;
    std::thread seekThread_;
    StopFlagSink seekStop_;  // stops the seek at its next picture
    int seekGeneration_ = 0; // tells a seek's result from an earlier one's
    bool seeking_ = false;
};

} // namespace lumaroll
