/*
 * Shared builders for the document and reader tests. They make colour ramps and seeded random
 * index pixels, attach a frame with its own colour table and pixels to a TGIFImage, give a frame a
 * graphic control block, and save a document into memory. addFrame places the frame before copying
 * pixels, because the pixel buffer comes from RequirePixels, which throws "Image is empty" on a
 * blank frame. The document then owns the frame, and callers keep only the raw pointer it returns.
 */
#pragma once

#include "gif/codec/MemoryStream.h"
#include "gif/document/GIFAppExtNSLoop.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"

#include <random>
#include <vector>

namespace lumaroll::test {

using Bytes = std::vector<std::uint8_t>;

// A grey ramp of n colours.
inline std::vector<TColor> greyRamp(int n) {
    std::vector<TColor> colors;
    for (int i = 0; i < n; ++i) {
        // The n > 1 guard avoids dividing by zero when n is 1. Green runs the other way and blue
        // is halved, so neighbouring entries differ in every channel.
        const auto v = static_cast<std::uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
        colors.push_back(MakeColor(v, static_cast<std::uint8_t>(255 - v), v / 2));
    }
    return colors;
}

inline Bytes noisePixels(int w, int h, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    // The buffer holds w * h bytes, computed in size_t. Each value lies in 0 to colors - 1, so it
    // fits a table of colors entries; colors must be at least 1.
    Bytes pixels(static_cast<std::size_t>(w) * h);
    for (auto& p : pixels) {
        p = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colors));
    }
    return pixels;
}

// Adds a frame at (left, top) with a local table (or none when colors is
// empty) and the given pixels; returns it.
inline TGIFSubImage* addFrame(TGIFImage& doc, int left, int top, int w, int h,
                              const std::vector<TColor>& colors, const Bytes& pixels) {
    auto owned = std::make_unique<TGIFSubImage>(&doc);
    TGIFSubImage* frame = owned.get();
    for (TColor c : colors) {
        frame->LocalColors.AppendColor(c);
    }
    // PlaceFrame sizes the pixel buffer and grows the canvas if needed, so it must come before
    // RequirePixels.
    frame->PlaceFrame(left, top, w, h);
    // pixels may hold no more than w * h bytes, since std::copy does not check the buffer's end.
    std::copy(pixels.begin(), pixels.end(), frame->RequirePixels());
    // The raw pointer stays valid after the move because the document now owns the frame.
    doc.AddFrame(std::move(owned));
    return frame;
}

inline TGIFGraphicControlExtension* addControl(TGIFSubImage* frame, std::uint16_t delay) {
    // Emplace constructs the block inside the frame's extension list and returns a reference to
    // it, so the pointer is owned by the frame.
    auto* gce = &frame->FrameExtensions.Emplace<TGIFGraphicControlExtension>();
    gce->SetFrameDelay(delay);
    return gce;
}

inline Bytes saveToBytes(TGIFImage& doc) {
    MemoryStream out;
    doc.SaveToStream(out);
    return out.bytes();
}

} // namespace lumaroll::test
