/*
 * Keeps the composited screen as packed colours, with every frame drawn over it and nothing
 * disposed. MergeFrame grows the screen to the frame, rewrites the frame's pixels that match the
 * screen closely enough to a transparent index, sets that index in the frame's control block and
 * then draws the frame. The transparent index is the frame's own, a spare entry passed in, or one
 * the frame obtains. draw copies only opaque pixels, so transparent ones leave the screen as it
 * was.
 */
#include "gif/document/GIFCanvas.h"

#include "gif/document/GIFColorMap.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFSubImage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumaroll {

namespace {

// Packed colours have a zero top byte, so no colour of three channels can equal this.
constexpr std::uint32_t kNothing = 0xFF000000u; // no frame drew here yet

int transparentIndexOf(const TGIFSubImage& frame) {
    // -1 never equals a pixel byte, so comparisons with it never match.
    return frame.HasTransparency() && frame.FirstControlBlock() != nullptr
               ? frame.FirstControlBlock()->TransparentIndex()
               : -1;
}

} // namespace

int TGIFCanvas::DistanceSquared(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    // The weights add up to 9, and +4 rounds the division: one grey step (1, 1, 1) gives 13 / 9 =
    // 1, a red difference of 10 gives 204 / 9 = 22.
    return (2 * dr * dr + 4 * dg * dg + 3 * db * db + 4) / 9;
}

void TGIFCanvas::grow(int width, int height) {
    // The screen only grows, never shrinks.
    if (width <= width_ && height <= height_) {
        return;
    }
    const int w = std::max(width, width_);
    const int h = std::max(height, height_);
    // New area is marked undrawn, so merging never compares against it.
    std::vector<std::uint32_t> grown(static_cast<std::size_t>(w) * h, kNothing);
    // Old rows are copied to the new, possibly wider, row stride.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * width_, width_,
                    grown.data() + static_cast<std::size_t>(y) * w);
    }
    pixels_ = std::move(grown);
    width_ = w;
    height_ = h;
}

void TGIFCanvas::MergeFrame(TGIFSubImage& frame, double tolerance, const std::uint8_t* truth,
                            int spare) {
    grow(frame.FrameLeft() + frame.FrameWidth(), frame.FrameTop() + frame.FrameHeight());
    // A first or blank frame is drawn without merging; screen left undrawn is skipped later
    // anyway.
    if (empty_ || frame.IsBlank()) {
        draw(frame);
        empty_ = false;
        return;
    }
    int transparent = transparentIndexOf(frame);
    // No transparent index can be had, so nothing can be merged.
    if (transparent < 0 && spare < 0 && !frame.CanAddTransparentColor()) {
        draw(frame);
        return;
    }
    const auto colors = frame.EffectiveColors().PackedColors(kNothing);
    // Compared with DistanceSquared's rounded value, so the tolerance is in the same units.
    const double limit = tolerance * tolerance;
    for (int y = 0; y < frame.FrameHeight(); ++y) {
        std::uint8_t* row = frame.RowAt(y);
        const std::uint32_t* screen = pixels_.data() +
                                      static_cast<std::size_t>(frame.FrameTop() + y) * width_ +
                                      frame.FrameLeft();
        for (int x = 0; x < frame.FrameWidth(); ++x) {
            // Pixels already transparent, or over screen no frame drew, stay as they are.
            if (row[x] == transparent || screen[x] == kNothing) {
                continue;
            }
            bool keep = DistanceSquared(colors[row[x]], screen[x]) <= limit;
            if (!keep && truth != nullptr) {
                // The true colours are indexed by the pixel's position in the frame, 3 bytes a
                // pixel, rows FrameWidth pixels apart.
                const std::uint8_t* t =
                    truth + 3 * (static_cast<std::size_t>(y) * frame.FrameWidth() + x);
                const std::uint32_t trueColor = t[0] | (t[1] << 8) | (t[2] << 16);
                // Within the tolerance of the frame's own error.
                const double own = std::sqrt(DistanceSquared(trueColor, colors[row[x]]));
                // With own 3 and tolerance 2, the screen colour must lie within 5 of the true
                // colour (25 squared).
                keep =
                    DistanceSquared(trueColor, screen[x]) <= (own + tolerance) * (own + tolerance);
            }
            if (keep) {
                if (transparent < 0) {
                    // The index is chosen only at the first pixel to keep, so a frame with nothing
                    // to keep gains no index; a spare entry comes before obtaining one.
                    transparent = spare >= 0 ? spare : frame.ObtainTransparentIndex();
                }
                row[x] = static_cast<std::uint8_t>(transparent);
            }
        }
    }
    // Only a newly chosen index is written; a frame that already had transparency keeps its
    // control block as it was.
    if (transparent >= 0 && transparentIndexOf(frame) < 0) {
        if (frame.FirstControlBlock() == nullptr) {
            // A frame without a control block gets one to carry the transparent index.
            frame.FrameExtensions.Emplace<TGIFGraphicControlExtension>();
        }
        frame.FirstControlBlock()->SetTransparencyOn(true);
        frame.FirstControlBlock()->SetTransparentIndex(transparent);
    }
    // Drawn after the rewrite, so the screen keeps its colour where pixels became transparent.
    draw(frame);
}

void TGIFCanvas::draw(TGIFSubImage& frame) {
    if (frame.IsBlank()) {
        return;
    }
    const auto colors = frame.EffectiveColors().PackedColors(kNothing);
    const int transparent = transparentIndexOf(frame);
    for (int y = 0; y < frame.FrameHeight(); ++y) {
        const std::uint8_t* row = frame.RowAt(y);
        std::uint32_t* screen = pixels_.data() +
                                static_cast<std::size_t>(frame.FrameTop() + y) * width_ +
                                frame.FrameLeft();
        for (int x = 0; x < frame.FrameWidth(); ++x) {
            if (row[x] != transparent) {
                screen[x] = colors[row[x]];
            }
        }
    }
}

} // namespace lumaroll
