/*
 * Wraps FFmpeg's format and codec contexts, packets, frames and scalers in unique_ptr handles
 * whose deleters call the matching FFmpeg free function, so each object is freed when its handle
 * goes. NewFrame allocates a frame straight into a handle. CachedScaler lets sws_getCachedContext
 * reuse or replace the scaler a handle holds.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace lumaroll {

// FFmpeg's objects, each freed by its own function when its owner goes.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

inline FrameHandle NewFrame() {
    return FrameHandle(av_frame_alloc());
}

// sws_getCachedContext on a handle: the handle keeps whatever context results.
inline SwsContext* CachedScaler(ScalerHandle& scaler, int srcW, int srcH, AVPixelFormat srcFormat,
                                int dstW, int dstH, AVPixelFormat dstFormat, int flags) {
    // The handle gives up its context first, because sws_getCachedContext may free it and return
    // another. reset then owns whatever comes back, null included.
    SwsContext* next = sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH,
                                            dstFormat, flags, nullptr, nullptr, nullptr);
    scaler.reset(next);
    return next;
}

} // namespace lumaroll
