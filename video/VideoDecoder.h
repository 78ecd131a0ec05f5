#pragma once

#include "BgraImage.h"
#include "FrameSource.h"
#include "Orientation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll {

class TRebasedTimeline;

// Seek flags of SeekTo.
enum SeekFlags : int {
    SeekNone = 0,
    SeekBackward = 1, // a key frame at or before the target
    SeekAny = 4,      // non-key frames allowed
};

struct TStreamInfo {
    int width = 0;
    int height = 0;
    int rateNum = 0;
    int rateDen = 0;
};

// The video source: one open file, its first video stream and the current
// picture. Times are microseconds from the start time of that stream; in a
// transport or program stream whose times start again or leap, the times
// players show (each stretch joined to the one before).
// Everything runs synchronously on the calling thread; the codec may use
// its own worker threads.
// Whether num/den frames a second is a rate a video plausibly has (1 ... 240).
bool PlausibleRate(int num, int den);

// Whether path names a regular file (links followed).
bool IsRegularFile(const std::string& path);

class TVideoDecoder {
public:
    TVideoDecoder();
    ~TVideoDecoder();
    TVideoDecoder(const TVideoDecoder&) = delete;
    TVideoDecoder& operator=(const TVideoDecoder&) = delete;

    // True when the FFmpeg libraries found at run time have the major versions
    // the program was built with.
    static bool LibrariesLoaded();
    // Whether the start of the file looks like a media file FFmpeg knows
    // (its container is recognised), whether or not it can be opened: a
    // file that looks like one but cannot be opened is damaged or cut short.
    static bool LooksLikeMedia(const std::string& path);

    // Closes any open file and opens this one (format detected, stream
    // information read). The path is always a local file name, never a
    // URL or one of FFmpeg's other protocols ("concat:", "http:", ...).
    // False when it cannot be opened or is not a regular file.
    bool OpenFile(const std::string& path);
    void CloseFile();
    // Exchanges the open files (and all that goes with them) of two decoders.
    void Swap(TVideoDecoder& other) noexcept { state_.swap(other.state_); }
    bool IsOpen() const;

    // The short name of the container format, e.g. "mov,mp4,m4a,3gp,3g2,mj2".
    std::string FormatName() const;
    // Video streams other than attached pictures (cover art), and audio streams.
    int VideoStreamCount() const;
    int AudioStreamCount() const;
    // The container's duration, when it gives one, else the one ScanDuration found.
    std::optional<std::int64_t> ContainerDuration() const;
    // For a file whose container gives no duration (what browsers and many
    // screen recorders write): reads every packet of the video stream (no
    // decoding) for the end of the last picture, then puts the reader back at
    // the start. True when a duration was found.
    bool ScanDuration();
    // The number of pictures in the video stream, by reading its packets
    // (no decoding); the reader is put back at the start. 0 when unknown.
    std::int64_t CountPictures();
    // The media times of the pictures from `from` to `to` (both included),
    // in presentation order, from the packets' time stamps without
    // decoding; the decoder is rewound afterwards. Empty when none is there.
    std::vector<std::int64_t> PictureTimes(std::int64_t from, std::int64_t to);
    // The stream's colour matrix and range as FFmpeg names them
    // ("bt709", "tv"; "unknown" when untagged).
    std::string ColorMatrixName() const;
    std::string ColorRangeName() const;
    // How the stream's pictures are turned to stand upright (its display
    // matrix); CopyFrameTo hands them over upright and StreamInfo gives the
    // upright size.
    TOrientation Orientation() const;
    // Size and frame rate of the first video stream: the average rate when
    // it is plausible (1 ... 240 per second), else the rate measured from
    // the pictures' times when one was (SetMeasuredFrameDuration), else the
    // base rate.
    TStreamInfo StreamInfo() const;
    // Whether the stream gives a plausible average rate of its own.
    bool HasAverageRate() const;
    // The frame duration measured from the first pictures, in microseconds.
    void SetMeasuredFrameDuration(std::int64_t duration);

    // Repositions the reader near target (see SeekFlags); does not decode.
    bool SeekTo(int flags, std::int64_t target);
    // Puts the reader back at the very start of the file, as just after
    // opening it (the file is opened again); does not decode.
    bool Rewind();
    // Decodes the next picture of the video stream; false at the end.
    bool DecodeNextFrame();
    // The time of the last key frame at or before target that the
    // container's index knows; none when it has no index.
    std::optional<std::int64_t> IndexedKeyFrameAtOrBefore(std::int64_t target) const;
    // While on, pictures no other picture refers to are not decoded (nor
    // handed out): a quick way forward through a stream.
    void SkipUnreferencedPictures(bool skip);
    // The first key frame after the current picture.
    bool NextKeyFrame();
    // The picture just before the current one.
    bool PreviousFrame();
    // A key frame before the current picture.
    bool PreviousKeyFrame();
    // The current picture as 32-bit BGRx at its own size. False before any
    // picture was decoded (image untouched) or when conversion cannot be set
    // up (image sized and black).
    bool CopyFrameTo(BgraImage& image);

    // Time of the current picture; kNoTime after opening and after every
    // seek until a picture is decoded.
    std::int64_t FrameTime() const;
    // The current picture's duration as its packet gives it; kNoTime when
    // it gives none.
    std::int64_t FrameDuration() const;
    bool EndOfStream() const;
    // Whether the current picture is a key frame.
    bool FrameIsKey() const;
    // Whether the current picture is interlaced (two fields).
    bool FrameIsInterlaced() const;

private:
    bool attachTimeline(const std::string& path);
    std::shared_ptr<const TRebasedTimeline> scanTimeline();
    bool seekRebased(std::int64_t target);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace lumaroll
