#include "app/player/PlayerController.h"

#include "video/FramePlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lumaroll {

TPlayerController::TPlayerController(QObject* parent) : QObject(parent) {
    playTimer_.setTimerType(Qt::PreciseTimer);
    playTimer_.setInterval(4);
    connect(&playTimer_, &QTimer::timeout, this, &TPlayerController::tick);
}

TPlayerController::~TPlayerController() {
    Close();
}

void TPlayerController::Open(std::unique_ptr<TPlayerSource> source, double frameDurationMs,
                             std::int64_t duration) {
    Close();
    source_ = std::move(source);
    frameDurationMs_ = frameDurationMs;
    duration_ = duration;
}

void TPlayerController::Close() {
    StopSeek();
    stopPlayer();
    source_.reset();
    duration_ = 0;
}

std::int64_t TPlayerController::Position() const {
    return source_ && !seeking_ ? source_->FrameTime() : kNoTime;
}

bool TPlayerController::CopyPicture(BgraImage& picture) {
    return source_ && !seeking_ && source_->CopyFrameTo(picture);
}

bool TPlayerController::StepNext() {
    Pause();
    return source_ && !seeking_ && source_->DecodeNextFrame();
}

bool TPlayerController::StepPrevious() {
    Pause();
    return source_ && !seeking_ && source_->PreviousFrame();
}

bool TPlayerController::StepNextKey() {
    Pause();
    if (!source_ || seeking_) {
        return false;
    }
    const std::int64_t t0 = source_->FrameTime();
    if (source_->NextKeyFrame()) {
        return true;
    }
    // No key frame after this one: the last picture, as the end of the way.
    // (The search ran the decoder to the end of the stream: a seek back
    // first sets it up again.)
    if (t0 == kNoTime || !source_->SeekBackwardTo(t0)) {
        return false;
    }
    return source_->SeekExact(duration_ > 0 ? duration_ : INT64_MAX, nullptr) &&
           source_->FrameTime() != t0;
}

bool TPlayerController::StepPreviousKey() {
    Pause();
    if (!source_ || seeking_) {
        return false;
    }
    const std::int64_t t0 = source_->FrameTime();
    if (t0 == kNoTime || t0 <= 0) {
        return false;
    }
    // A seek back from here lands on the key frame this picture belongs to
    // (or an earlier one). Where that is this very picture, seeks to a
    // little before it, further each time, find the key frame before:
    // streams with B-frames index their key frames by decoding time, which
    // lies a few pictures before the time they show. A source that cannot
    // seek steps back itself.
    if (!source_->SeekBackwardTo(t0)) {
        return source_->PreviousKeyFrame();
    }
    if (!source_->DecodeNextFrame()) {
        return false;
    }
    const auto frame = std::max<std::int64_t>(std::llround(frameDurationMs_ * 1000), 1000);
    std::int64_t back = 1;
    for (int tries = 0; source_->FrameTime() >= t0 && back <= 2000000; ++tries) {
        if (!source_->SeekBackwardTo(t0 - back) || !source_->DecodeNextFrame()) {
            return false;
        }
        // A picture at a time, then twice as far each time.
        back = tries < 4 ? (tries + 1) * frame : back * 2;
    }
    return source_->FrameTime() < t0 || source_->PreviousKeyFrame();
}

bool TPlayerController::Seek(std::int64_t target, SeekKind kind) {
    Pause();
    if (!source_ || seeking_) {
        return false;
    }
    return kind == SeekKind::Exact ? source_->SeekExact(target, nullptr)
                                   : source_->SeekNear(target);
}

void TPlayerController::SeekInBackground(std::int64_t target) {
    Pause();
    if (!source_ || seeking_) {
        return;
    }
    seeking_ = true;
    seekStop_.Reset();
    const int generation = ++seekGeneration_;
    TPlayerSource* source = source_.get();
    seekThread_ = std::thread([this, source, target, generation] {
        bool reached = false;
        try {
            reached = source->SeekExact(target, &seekStop_);
        } catch (const StopRequested&) {
            return; // stopped by StopSeek, which has taken over
        }
        QMetaObject::invokeMethod(
            this, [this, reached, generation] { seekDone(reached, generation); },
            Qt::QueuedConnection);
    });
}

void TPlayerController::seekDone(bool reached, int generation) {
    if (!seeking_ || generation != seekGeneration_) {
        return; // stopped meanwhile
    }
    seekThread_.join();
    seeking_ = false;
    emit SeekFinished(reached);
}

void TPlayerController::StopSeek() {
    if (!seeking_) {
        return;
    }
    seekStop_.Stop();
    seekThread_.join();
    seeking_ = false;
}

bool TPlayerController::Play(std::int64_t stopTime, std::function<void(BgraImage&)> prepare) {
    if (Playing() || !source_ || seeking_) {
        return false;
    }
    const std::int64_t start = source_->FrameTime();
    player_ = std::make_unique<TFramePlayer>(
        *source_, TFramePlayer::Options{.startTime = start == kNoTime ? 0 : start,
                                        .stopTime = stopTime,
                                        .prepare = std::move(prepare)});
    playTimer_.start();
    return true;
}

void TPlayerController::Pause() {
    stopPlayer();
}

void TPlayerController::stopPlayer() {
    if (!player_) {
        return;
    }
    playTimer_.stop();
    player_->Stop();
    player_.reset();
}

void TPlayerController::tick() {
    if (!player_) {
        return;
    }
    if (std::optional<TPlayedFrame> frame = player_->TakeDue()) {
        emit Played(frame->time, frame->picture);
    }
    if (player_ && player_->Finished()) {
        stopPlayer();
        emit PlaybackEnded();
    }
}

} // namespace lumaroll
