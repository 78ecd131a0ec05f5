#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "FfmpegHandles.h"
#include "Orientation.h"
#include "RebasedTimeline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace lumaroll {

namespace {

// Raw elementary streams carry no time stamps: the demuxer counts pictures
// from wherever it starts reading, so after a seek every time would be
// counted from the seek point. They are read from the start instead.
bool timesRestartAfterSeek(const AVInputFormat* format) {
    static constexpr std::array<std::string_view, 12> kRawStreams = {
        "mpegvideo", "h264", "hevc", "m4v",  "cavsvideo", "vc1",
        "dirac",     "avs2", "h261", "h263", "vvc",       "avs3"};
    return format != nullptr && std::find(kRawStreams.begin(), kRawStreams.end(),
                                          std::string_view(format->name)) != kRawStreams.end();
}

} // namespace

struct TVideoDecoder::State {
    FormatHandle format;
    CodecHandle codec;
    AVStream* stream = nullptr;
    PacketHandle packet{av_packet_alloc()};
    FrameHandle current = NewFrame(); // the picture on offer
    FrameHandle scratch = NewFrame();
    FrameHandle pending = NewFrame(); // a picture already decoded that comes next
    bool hasPicture = false;
    bool hasPending = false;
    std::int64_t pendingTime = kNoTime;
    bool draining = false;
    bool endOfStream = false;
    std::int64_t frameTime = kNoTime;
    ScalerHandle scaler;
    std::string path;         // the open file
    TOrientation orientation; // how pictures are turned upright
    BgraImage stored;         // a picture as stored, before it is turned
    std::int64_t measuredDuration = 0;
    std::int64_t scannedDuration = 0; // for containers without a duration
    // Media times for a stream whose times start again or leap (see
    // attachTimeline).
    std::shared_ptr<const TRebasedTimeline> timeline;
    std::int64_t lastOffset = 0; // the timeline's offset of the last picture
    // A raw elementary stream whose first picture carries no time of its
    // own: the demuxer's guesses then lag a frame behind (the first picture
    // at one frame, the last two alike), so picture n is put at n frames of
    // the stream's rate, counted since the file was opened.
    std::optional<bool> rawCounted;
    std::int64_t rawPictures = 0;

    void close() {
        path.clear();
        orientation = {};
        measuredDuration = 0;
        scannedDuration = 0;
        timeline.reset();
        lastOffset = 0;
        rawCounted.reset();
        rawPictures = 0;
        codec.reset();
        format.reset();
        scaler.reset();
        stream = nullptr;
        av_frame_unref(current.get());
        av_frame_unref(pending.get());
        hasPicture = false;
        hasPending = false;
        draining = false;
        endOfStream = false;
        frameTime = kNoTime;
    }

    // One frame of the stream's rate, in microseconds.
    std::int64_t frameDuration() const {
        AVRational rate = stream->avg_frame_rate;
        if (rate.num == 0 || rate.den == 0) {
            rate = stream->r_frame_rate;
        }
        if (rate.num <= 0 || rate.den <= 0) {
            return 40000;
        }
        return av_rescale(AV_TIME_BASE, rate.den, rate.num);
    }

    std::int64_t toStreamTime(std::int64_t t) const {
        std::int64_t ts = av_rescale_q(t, AV_TIME_BASE_Q, stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE) {
            ts += stream->start_time;
        }
        return ts;
    }

    std::int64_t timeOf(const AVFrame* frame, std::int64_t previous) const {
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            pts = frame->pts;
        }
        if (pts == AV_NOPTS_VALUE) {
            return previous == kNoTime ? 0 : previous + frameDuration();
        }
        if (stream->start_time != AV_NOPTS_VALUE) {
            pts -= stream->start_time;
        }
        return av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q);
    }

    // Decodes the next picture of the stream into scratch.
    bool decodeInto(AVFrame* out) {
        int failures = 0;
        for (;;) {
            const int received = avcodec_receive_frame(codec.get(), out);
            if (received == 0) {
                return true;
            }
            if (received == AVERROR_EOF) {
                return false;
            }
            if (received != AVERROR(EAGAIN)) {
                // A broken picture: go on with the next packets, but never for ever.
                if (++failures > 10000) {
                    return false;
                }
                continue;
            }
            if (draining) {
                return false;
            }
            if (av_read_frame(format.get(), packet.get()) < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == stream->index) {
                // Damaged packets are skipped; the decoder resynchronises.
                avcodec_send_packet(codec.get(), packet.get());
            }
            av_packet_unref(packet.get());
        }
    }

    void resetAfterSeek() {
        avcodec_flush_buffers(codec.get());
        av_frame_unref(pending.get());
        hasPending = false;
        draining = false;
        endOfStream = false;
        frameTime = kNoTime;
    }
};

TVideoDecoder::TVideoDecoder() : state_(std::make_unique<State>()) {
    av_log_set_level(AV_LOG_QUIET);
}

TVideoDecoder::~TVideoDecoder() = default;

bool TVideoDecoder::LibrariesLoaded() {
    return (avutil_version() >> 16) == LIBAVUTIL_VERSION_MAJOR &&
           (avcodec_version() >> 16) == LIBAVCODEC_VERSION_MAJOR &&
           (avformat_version() >> 16) == LIBAVFORMAT_VERSION_MAJOR &&
           (swscale_version() >> 16) == LIBSWSCALE_VERSION_MAJOR;
}

namespace {

bool isPictureStream(const AVStream* s) {
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

} // namespace

namespace {

// The colour matrix of a picture for libswscale.
int SwsColorspaceOf(const AVFrame* frame) {
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    default:
        // Untagged: what common players assume, BT.709 for HD sizes and
        // BT.601 for SD.
        return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// Whether a picture uses the full 0 ... 255 range rather than 16 ... 235.
bool IsFullRange(const AVFrame* frame) {
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// Makes the conversion to RGB follow the picture's colour matrix and range.
void SetColorDetails(SwsContext* scaler, const AVFrame* frame) {
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (format == nullptr || (format->flags & AV_PIX_FMT_FLAG_RGB) != 0 ||
        format->nb_components < 3) {
        return; // RGB and grey pictures have no colour matrix
    }
    const int* coefficients = sws_getCoefficients(SwsColorspaceOf(frame));
    sws_setColorspaceDetails(scaler, coefficients, IsFullRange(frame) ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
}

// How the stream's pictures stand upright: its display matrix, else the
// older "rotate" tag.
TOrientation orientationOf(const AVStream* stream) {
    const std::uint8_t* matrix =
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix != nullptr) {
        std::int32_t values[9];
        std::memcpy(values, matrix, sizeof values);
        return TOrientation::FromDisplayMatrix(values);
    }
    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        return TOrientation::FromRotateTag(std::atoi(tag->value));
    }
    return {};
}

} // namespace

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool TVideoDecoder::LooksLikeMedia(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // The probe reads a buffer with AVPROBE_PADDING_SIZE zero bytes after it.
    std::vector<unsigned char> head(64 * 1024 + AVPROBE_PADDING_SIZE, 0);
    const std::size_t got = std::fread(head.data(), 1, 64 * 1024, file);
    std::fclose(file);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = head.data();
    probe.buf_size = static_cast<int>(got);
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    return format != nullptr && score > AVPROBE_SCORE_MAX / 4;
}

bool TVideoDecoder::OpenFile(const std::string& path) {
    State& s = *state_;
    s.close();
    if (!IsRegularFile(path)) {
        return false;
    }
    // The file protocol alone: "file:" before the name makes FFmpeg read it
    // as a file name whatever it looks like, and the whitelist keeps every
    // other protocol out, also for names a container points to.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int status = avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        return false;
    }
    s.format.reset(opened);
    s.path = path;
    if (avformat_find_stream_info(s.format.get(), nullptr) < 0) {
        s.close();
        return false;
    }
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        if (isPictureStream(s.format->streams[i])) {
            s.stream = s.format->streams[i];
            break;
        }
    }
    if (s.stream != nullptr) {
        s.orientation = orientationOf(s.stream);
    }
    if (s.stream == nullptr) {
        return true; // opened; the classification refuses it
    }
    const AVCodec* decoder = avcodec_find_decoder(s.stream->codecpar->codec_id);
    s.codec.reset(decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr);
    if (s.codec == nullptr ||
        avcodec_parameters_to_context(s.codec.get(), s.stream->codecpar) < 0) {
        s.close();
        return false;
    }
    s.codec->thread_count = 0;
    s.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    s.codec->pkt_timebase = s.stream->time_base;
    if (avcodec_open2(s.codec.get(), decoder, nullptr) < 0) {
        s.close();
        return false;
    }
    // Formats whose times may start again or leap (transport and program
    // streams) get the times players show.
    if ((s.format->iformat->flags & AVFMT_TS_DISCONT) != 0) {
        return attachTimeline(path);
    }
    return true;
}

namespace {

// Timelines of the files read lately, so that reopening a file (a rewind, a
// job in the background) does not read all its packets again. A file that
// changed is read anew.
struct TimelineCache {
    struct Entry {
        std::string key;
        std::shared_ptr<const TRebasedTimeline> timeline; // null: no breaks
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    static constexpr std::size_t kEntries = 8;
};

TimelineCache& timelineCache() {
    static TimelineCache cache;
    return cache;
}

std::optional<std::string> fileKey(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return path + '\n' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec);
}

} // namespace

bool TVideoDecoder::attachTimeline(const std::string& path) {
    State& s = *state_;
    const std::optional<std::string> key = fileKey(path);
    if (!key) {
        return true;
    }
    TimelineCache& cache = timelineCache();
    {
        const std::lock_guard lock(cache.mutex);
        const auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                                        [&key](const auto& entry) { return entry.key == *key; });
        if (found != cache.entries.end()) {
            s.timeline = found->timeline;
            return true;
        }
    }
    std::shared_ptr<const TRebasedTimeline> timeline = scanTimeline();
    {
        const std::lock_guard lock(cache.mutex);
        if (cache.entries.size() >= TimelineCache::kEntries) {
            cache.entries.erase(cache.entries.begin());
        }
        cache.entries.push_back({*key, timeline});
    }
    // Read from the start again, now with the timeline.
    return OpenFile(path);
}

std::shared_ptr<const TRebasedTimeline> TVideoDecoder::scanTimeline() {
    State& s = *state_;
    const AVRational base = s.stream->time_base;
    const std::int64_t start = s.stream->start_time != AV_NOPTS_VALUE ? s.stream->start_time : 0;
    auto micros = [&](std::int64_t ts) {
        return ts == AV_NOPTS_VALUE ? kNoTime : av_rescale_q(ts - start, base, AV_TIME_BASE_Q);
    };
    std::vector<TRebasedTimeline::Packet> packets;
    while (av_read_frame(s.format.get(), s.packet.get()) >= 0) {
        const AVPacket& p = *s.packet;
        if (p.stream_index == s.stream->index) {
            packets.push_back(
                {.pos = p.pos,
                 .pts = micros(p.pts),
                 .dts = micros(p.dts),
                 .duration = p.duration > 0 ? av_rescale_q(p.duration, base, AV_TIME_BASE_Q) : 0,
                 .key = (p.flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(s.packet.get());
    }
    std::optional<TRebasedTimeline> timeline = TRebasedTimeline::Build(packets, s.frameDuration());
    return timeline ? std::make_shared<const TRebasedTimeline>(std::move(*timeline)) : nullptr;
}

bool TVideoDecoder::seekRebased(std::int64_t target) {
    State& s = *state_;
    const auto key = s.timeline->KeyFrameAtOrBefore(target);
    if (!key) {
        return Rewind();
    }
    if (av_seek_frame(s.format.get(), -1, key->pos, AVSEEK_FLAG_BYTE) < 0) {
        return false;
    }
    s.resetAfterSeek();
    s.lastOffset = s.timeline->OffsetAt(key->pos);
    return true;
}

void TVideoDecoder::CloseFile() {
    state_->close();
}

bool TVideoDecoder::IsOpen() const {
    return state_->format != nullptr;
}

std::string TVideoDecoder::FormatName() const {
    const AVFormatContext* f = state_->format.get();
    return f != nullptr && f->iformat != nullptr ? f->iformat->name : "";
}

int TVideoDecoder::VideoStreamCount() const {
    const AVFormatContext* f = state_->format.get();
    if (f == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(f->streams, f->streams + f->nb_streams, isPictureStream));
}

int TVideoDecoder::AudioStreamCount() const {
    const AVFormatContext* f = state_->format.get();
    if (f == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(f->streams, f->streams + f->nb_streams, [](auto* s) {
        return s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    }));
}

std::optional<std::int64_t> TVideoDecoder::ContainerDuration() const {
    const AVFormatContext* f = state_->format.get();
    if (f == nullptr) {
        return std::nullopt;
    }
    if (state_->timeline) {
        return state_->timeline->Duration();
    }
    // A duration guessed from the bit rate (raw streams, some program
    // streams) can be far off either way: the one read off the packets
    // counts instead.
    if (f->duration == AV_NOPTS_VALUE ||
        f->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        return state_->scannedDuration > 0 ? std::optional<std::int64_t>(state_->scannedDuration)
                                           : std::nullopt;
    }
    return f->duration;
}

std::int64_t TVideoDecoder::CountPictures() {
    State& s = *state_;
    if (s.format == nullptr || s.stream == nullptr) {
        return 0;
    }
    if (s.timeline) {
        return static_cast<std::int64_t>(s.timeline->PictureTimes().size());
    }
    std::int64_t count = 0;
    while (av_read_frame(s.format.get(), s.packet.get()) >= 0) {
        count += s.packet->stream_index == s.stream->index ? 1 : 0;
        av_packet_unref(s.packet.get());
    }
    return Rewind() ? count : 0;
}

std::vector<std::int64_t> TVideoDecoder::PictureTimes(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> times;
    State& s = *state_;
    if (s.format == nullptr || s.stream == nullptr) {
        return times;
    }
    if (s.timeline) {
        const std::vector<std::int64_t>& all = s.timeline->PictureTimes();
        std::copy(std::lower_bound(all.begin(), all.end(), from),
                  std::upper_bound(all.begin(), all.end(), to), std::back_inserter(times));
        return times;
    }
    // From a key frame at or before `from`; packets come in decoding order,
    // so reading goes on a little past `to` for pictures shown earlier.
    if (from <= 0 || !SeekTo(SeekBackward, from)) {
        Rewind();
    }
    const std::int64_t step = s.frameDuration();
    const std::int64_t margin = 2 * AV_TIME_BASE;
    // A raw stream is read from the start; where its packets carry no
    // times, its pictures are counted as decoding counts them.
    const bool raw = timesRestartAfterSeek(s.format->iformat);
    std::int64_t pictures = 0;
    bool counted = false;
    std::int64_t previous = kNoTime;
    while (av_read_frame(s.format.get(), s.packet.get()) >= 0) {
        if (s.packet->stream_index == s.stream->index) {
            std::int64_t ts = s.packet->pts != AV_NOPTS_VALUE ? s.packet->pts : s.packet->dts;
            std::int64_t t = previous == kNoTime ? 0 : previous + step;
            if (ts != AV_NOPTS_VALUE) {
                if (s.stream->start_time != AV_NOPTS_VALUE) {
                    ts -= s.stream->start_time;
                }
                t = av_rescale_q(ts, s.stream->time_base, AV_TIME_BASE_Q);
            }
            previous = t;
            if (raw && s.packet->pts == AV_NOPTS_VALUE && pictures == 0) {
                counted = true;
            }
            if (counted) {
                t = pictures * step;
            }
            ++pictures;
            if (t >= from && t <= to) {
                times.push_back(t);
            }
            if (t > to + margin) {
                av_packet_unref(s.packet.get());
                break;
            }
        }
        av_packet_unref(s.packet.get());
    }
    std::sort(times.begin(), times.end());
    Rewind();
    return times;
}

std::string TVideoDecoder::ColorMatrixName() const {
    const AVStream* st = state_->stream;
    const char* name = st != nullptr ? av_color_space_name(st->codecpar->color_space) : nullptr;
    return name != nullptr ? name : "unknown";
}

std::string TVideoDecoder::ColorRangeName() const {
    const AVStream* st = state_->stream;
    const char* name = st != nullptr ? av_color_range_name(st->codecpar->color_range) : nullptr;
    return name != nullptr ? name : "unknown";
}

bool TVideoDecoder::ScanDuration() {
    State& s = *state_;
    if (s.format == nullptr || s.stream == nullptr) {
        return false;
    }
    // Raw elementary streams (H.264, HEVC) give packets without times: each
    // such packet follows the one before, for its own duration or one frame.
    const std::int64_t frame = av_rescale_q(s.frameDuration(), AV_TIME_BASE_Q, s.stream->time_base);
    std::int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(s.format.get(), s.packet.get()) >= 0) {
        if (s.packet->stream_index == s.stream->index) {
            std::int64_t t = s.packet->pts != AV_NOPTS_VALUE ? s.packet->pts : s.packet->dts;
            std::int64_t length = std::max<std::int64_t>(s.packet->duration, 0);
            if (t == AV_NOPTS_VALUE) {
                length = length > 0 ? length : frame;
                const std::int64_t start =
                    s.stream->start_time != AV_NOPTS_VALUE ? s.stream->start_time : 0;
                t = end == AV_NOPTS_VALUE ? start : end;
            }
            const std::int64_t e = t + length;
            end = end == AV_NOPTS_VALUE ? e : std::max(end, e);
        }
        av_packet_unref(s.packet.get());
    }
    const std::int64_t start = s.stream->start_time != AV_NOPTS_VALUE ? s.stream->start_time : 0;
    const std::int64_t duration =
        end == AV_NOPTS_VALUE ? 0 : av_rescale_q(end - start, s.stream->time_base, AV_TIME_BASE_Q);
    if (!Rewind()) {
        return false;
    }
    s.scannedDuration = duration;
    return duration > 0;
}

TStreamInfo TVideoDecoder::StreamInfo() const {
    TStreamInfo info;
    const AVStream* st = state_->stream;
    if (st == nullptr) {
        return info;
    }
    info.width = st->codecpar->width;
    info.height = st->codecpar->height;
    if (state_->orientation.transpose) {
        std::swap(info.width, info.height);
    }
    AVRational rate = st->avg_frame_rate;
    if (!PlausibleRate(rate.num, rate.den)) {
        if (state_->measuredDuration > 0) {
            rate = {1000000,
                    static_cast<int>(std::min<std::int64_t>(state_->measuredDuration, INT32_MAX))};
        } else if (rate.num == 0 || rate.den == 0) {
            rate = st->r_frame_rate;
        }
    }
    info.rateNum = rate.num;
    info.rateDen = rate.den;
    return info;
}

TOrientation TVideoDecoder::Orientation() const {
    return state_->orientation;
}

bool TVideoDecoder::HasAverageRate() const {
    const AVStream* st = state_->stream;
    return st != nullptr && PlausibleRate(st->avg_frame_rate.num, st->avg_frame_rate.den);
}

void TVideoDecoder::SetMeasuredFrameDuration(std::int64_t duration) {
    state_->measuredDuration = duration;
}

bool PlausibleRate(int num, int den) {
    return num > 0 && den > 0 && num <= 240LL * den && num >= den;
}

bool TVideoDecoder::SeekTo(int flags, std::int64_t target) {
    State& s = *state_;
    if (s.codec == nullptr) {
        return false;
    }
    if (timesRestartAfterSeek(s.format->iformat)) {
        return Rewind();
    }
    if (s.timeline) {
        return seekRebased(target);
    }
    if (target == 0) {
        target -= s.frameDuration() / 2;
    }
    const std::int64_t ts = s.toStreamTime(target);
    int result =
        avformat_seek_file(s.format.get(), s.stream->index, INT64_MIN, ts, INT64_MAX, flags);
    if (result < 0) {
        result = avformat_seek_file(s.format.get(), s.stream->index, INT64_MIN, ts, INT64_MAX,
                                    flags ^ SeekBackward);
    }
    if (result < 0) {
        return false;
    }
    s.resetAfterSeek();
    return true;
}

bool TVideoDecoder::Rewind() {
    // Opened anew: the first packets then come exactly as they came the
    // first time, with the time stamps the demuxer worked out while it read
    // the stream information (a seek to the start may lose them).
    const std::string path = state_->path;
    const std::int64_t measured = state_->measuredDuration;
    const std::int64_t scanned = state_->scannedDuration;
    if (path.empty() || !OpenFile(path)) {
        return false;
    }
    state_->measuredDuration = measured;
    state_->scannedDuration = scanned;
    return true;
}

bool TVideoDecoder::DecodeNextFrame() {
    State& s = *state_;
    if (s.codec == nullptr) {
        return false;
    }
    if (s.hasPending) {
        av_frame_unref(s.current.get());
        av_frame_move_ref(s.current.get(), s.pending.get());
        s.hasPending = false;
        s.hasPicture = true;
        s.frameTime = s.pendingTime;
        return true;
    }
    if (s.endOfStream || !s.decodeInto(s.scratch.get())) {
        s.endOfStream = true;
        return false;
    }
    const AVFrame* decoded = s.scratch.get();
    const bool timed =
        decoded->best_effort_timestamp != AV_NOPTS_VALUE || decoded->pts != AV_NOPTS_VALUE;
    s.frameTime = s.timeOf(decoded, s.frameTime);
    if (s.timeline && timed) {
        if (decoded->pkt_pos >= 0) {
            s.lastOffset = s.timeline->OffsetAt(decoded->pkt_pos);
        }
        s.frameTime += s.lastOffset;
    }
    if (timesRestartAfterSeek(s.format->iformat)) {
        if (!s.rawCounted) {
            s.rawCounted = decoded->pts == AV_NOPTS_VALUE;
        }
        if (*s.rawCounted) {
            s.frameTime = s.rawPictures * s.frameDuration();
        }
        ++s.rawPictures;
    }
    av_frame_unref(s.current.get());
    av_frame_move_ref(s.current.get(), s.scratch.get());
    s.hasPicture = true;
    return true;
}

std::optional<std::int64_t> TVideoDecoder::IndexedKeyFrameAtOrBefore(std::int64_t target) const {
    const State& s = *state_;
    if (s.stream == nullptr) {
        return std::nullopt;
    }
    if (s.timeline) {
        const auto key = s.timeline->KeyFrameAtOrBefore(target);
        return key ? std::optional<std::int64_t>(key->time) : std::nullopt;
    }
    const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(
        s.stream, s.toStreamTime(target), AVSEEK_FLAG_BACKWARD);
    if (entry == nullptr || (entry->flags & AVINDEX_KEYFRAME) == 0) {
        return std::nullopt;
    }
    std::int64_t ts = entry->timestamp;
    if (s.stream->start_time != AV_NOPTS_VALUE) {
        ts -= s.stream->start_time;
    }
    return av_rescale_q(ts, s.stream->time_base, AV_TIME_BASE_Q);
}

void TVideoDecoder::SkipUnreferencedPictures(bool skip) {
    if (state_->codec != nullptr) {
        state_->codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    }
}

std::int64_t TVideoDecoder::FrameTime() const {
    return state_->frameTime;
}

std::int64_t TVideoDecoder::FrameDuration() const {
    const State& s = *state_;
    if (!s.hasPicture || s.current->pkt_duration <= 0) {
        return kNoTime;
    }
    return av_rescale_q(s.current->pkt_duration, s.stream->time_base, AV_TIME_BASE_Q);
}

bool TVideoDecoder::EndOfStream() const {
    return state_->endOfStream;
}

bool TVideoDecoder::FrameIsInterlaced() const {
    return state_->hasPicture && state_->current->interlaced_frame != 0;
}

bool TVideoDecoder::FrameIsKey() const {
    return state_->hasPicture && state_->current->key_frame != 0;
}

// Puts the reader back on the picture at t0 after a step that failed.
static void returnTo(TVideoDecoder& decoder, std::int64_t t0) {
    if (t0 == kNoTime || !decoder.SeekTo(SeekBackward, t0)) {
        return;
    }
    while (decoder.DecodeNextFrame() && decoder.FrameTime() < t0) {
    }
}

bool TVideoDecoder::NextKeyFrame() {
    State& s = *state_;
    if (s.codec == nullptr) {
        return false;
    }
    const std::int64_t t0 = s.frameTime;
    const std::int64_t target = (t0 != kNoTime && t0 > 0 ? t0 : 0) + s.frameDuration();
    // Where the demuxer can, a forward seek lands on the first key frame at
    // or after the target.
    if (av_seek_frame(s.format.get(), s.stream->index, s.toStreamTime(target), 0) >= 0) {
        s.resetAfterSeek();
        if (DecodeNextFrame() && (t0 == kNoTime || s.frameTime > t0)) {
            return true;
        }
    }
    // Otherwise walk forward from the key frame at or before the current picture.
    if (t0 != kNoTime && SeekTo(SeekBackward, t0)) {
        while (DecodeNextFrame()) {
            if (s.frameTime > t0 && FrameIsKey()) {
                return true;
            }
        }
    }
    returnTo(*this, t0);
    return false;
}

bool TVideoDecoder::PreviousFrame() {
    State& s = *state_;
    const std::int64_t t0 = s.frameTime;
    if (s.codec == nullptr || t0 == kNoTime) {
        return false;
    }
    const std::int64_t duration = s.frameDuration();
    const FrameHandle saved = NewFrame();
    for (std::int64_t back = 2 * duration;; back *= 2) {
        const std::int64_t target = t0 - back;
        if (SeekTo(SeekBackward, target)) {
            bool have = false;
            std::int64_t savedTime = kNoTime;
            while (DecodeNextFrame()) {
                if (s.frameTime >= t0) {
                    break;
                }
                av_frame_unref(saved.get());
                av_frame_ref(saved.get(), s.current.get());
                savedTime = s.frameTime;
                have = true;
            }
            if (have) {
                // The picture decoded last (at t0 or later) comes next.
                if (!s.endOfStream) {
                    av_frame_unref(s.pending.get());
                    av_frame_move_ref(s.pending.get(), s.current.get());
                    s.pendingTime = s.frameTime;
                    s.hasPending = true;
                }
                av_frame_unref(s.current.get());
                av_frame_move_ref(s.current.get(), saved.get());
                s.frameTime = savedTime;
                s.endOfStream = false;
                return true;
            }
        }
        if (target < -duration) {
            break;
        }
    }
    returnTo(*this, t0);
    return false;
}

bool TVideoDecoder::PreviousKeyFrame() {
    State& s = *state_;
    const std::int64_t t0 = s.frameTime;
    if (s.codec == nullptr || t0 == kNoTime) {
        return false;
    }
    const std::int64_t duration = s.frameDuration();
    for (std::int64_t k = 1;; k *= 2) {
        const std::int64_t target = t0 - k * duration;
        if (SeekTo(SeekBackward, target) && DecodeNextFrame() && s.frameTime < t0) {
            return true;
        }
        if (target < -duration) {
            break;
        }
    }
    returnTo(*this, t0);
    return false;
}

bool TVideoDecoder::CopyFrameTo(BgraImage& image) {
    State& s = *state_;
    if (!s.hasPicture) {
        return false;
    }
    const AVFrame* f = s.current.get();
    // A picture that is stored turned goes through a picture of its own.
    BgraImage& target = s.orientation.IsIdentity() ? image : s.stored;
    target.resize(f->width, f->height);
    CachedScaler(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                 f->height, AV_PIX_FMT_BGRA, SWS_BICUBIC);
    if (s.scaler == nullptr || f->width <= 0 || f->height <= 0) {
        return false; // the picture stays black
    }
    SetColorDetails(s.scaler.get(), f);
    std::uint8_t* dst[4] = {target.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {f->width * 4, 0, 0, 0};
    sws_scale(s.scaler.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
    if (!s.orientation.IsIdentity()) {
        TurnUpright(s.stored, s.orientation, image);
    }
    return true;
}

} // namespace lumaroll
