/*
 * Runs the optimization passes over a document's frames in place and reports progress as they go.
 * The free functions are per-frame steps, and the frame-by-frame writer uses them too. Passes that
 * delete frames walk back to front, so the indices still to visit stay valid.
 */
#include "gif/document/GIFOptimizer.h"

#include "gif/codec/GIFException.h"
#include "gif/document/FrameOptimizing.h"
#include "gif/document/GIFAppExtNSLoop.h"
#include "gif/document/GIFCommentExtension.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"
#include "gif/document/GIFTextExtension.h"
#include "gif/document/GIFUnknownAppExtension.h"

#include <algorithm>

namespace lumaroll {

namespace {

const std::string kMessage = "Optimizing...";

struct Rect {
    int left, top, right, bottom;
};

Rect rectOf(const TGIFSubImage* f) {
    return {f->FrameLeft(), f->FrameTop(), f->FrameLeft() + f->FrameWidth(),
            f->FrameTop() + f->FrameHeight()};
}

} // namespace

TGIFOptimizer::TGIFOptimizer(TGIFImage& document, std::uint8_t options,
                             ColorReductionMethod reduction)
    : document_(document), options_(options), reduction_(reduction) {}

void TGIFOptimizer::report() {
    // Rounds counter_ * 100 / maximum_ to the nearest whole number: a counter of 7 out of 12 gives
    // (1400 + 12) / 24 = 58.
    const int percent = maximum_ > 0 ? (counter_ * 200 + maximum_) / (2 * maximum_) : 0;
    document_.Progress(&document_, psRunning, percent, false, kMessage);
}

void TGIFOptimizer::Run() {
    if (document_.Frames.Count() == 0) {
        return;
    }
    document_.Progress(&document_, psStarting, 0, false, kMessage);
    // There are six progress units per frame. count advances for each frame visited, and a skipped
    // pass other than the colour tables adds its share at once.
    maximum_ = 6 * document_.Frames.Count();
    counter_ = 0;
    try {
        colorTablesPass();
        cleanupFirstPass();
        mergePass();
        cropPass();
        if ((options_ & OptimizeCleanup) != 0) {
            cleanupSecondPass();
        }
        // This check runs after the other passes, so when it throws, those passes have already
        // changed the frames.
        if ((options_ & OptimizeColorReduction) != 0 && (options_ & OptimizeCleanup) == 0 &&
            reduction_ == ReduceCustomPalette) {
            throw GIFException("Invalid reduction method");
        }
    } catch (...) {
        document_.Progress(&document_, psEnding, 0, true, kMessage);
        throw;
    }
    document_.Progress(&document_, psEnding, 100, true, kMessage);
}

void TGIFOptimizer::colorTablesPass() {
    if ((options_ & OptimizeColorTables) == 0) {
        return;
    }
    if (document_.ScreenHeader.GlobalColors.EntryCount() > 0) {
        document_.ScreenHeader.GlobalColors.SortByUsage();
    }
    for (int i = 0; i < document_.Frames.Count(); ++i) {
        count();
        TGIFSubImage* frame = document_.Frames.Frame(i);
        if (frame->LocalColors.EntryCount() > 0) {
            frame->LocalColors.SortByUsage();
            report();
        }
    }
}

void TGIFOptimizer::cleanupFirstPass() {
    const int n = document_.Frames.Count();
    if ((options_ & OptimizeCleanup) == 0) {
        count(2 * n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        count();
        if (DropUnusedTransparency(*document_.Frames.Frame(i))) {
            report();
        }
    }
    // A frame whose disposal restores the canvas needs no restore when the next frame is opaque
    // and covers it fully. With a = (10,10)-(50,50) and b = (0,0)-(100,100), the overlap equals a.
    // With b = (20,0)-(100,100), the overlap is (20,10)-(50,50), and the disposal stays.
    for (int i = 0; i + 1 < n; ++i) {
        count();
        TGIFSubImage* frame = document_.Frames.Frame(i);
        TGIFSubImage* next = document_.Frames.Frame(i + 1);
        const FrameDisposal disposal = frame->Disposal();
        if ((disposal != DisposeBackground && disposal != DisposePrevious) ||
            next->HasTransparency()) {
            continue;
        }
        const Rect a = rectOf(frame);
        const Rect b = rectOf(next);
        const Rect common{std::max(a.left, b.left), std::max(a.top, b.top),
                          std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
        if (common.left >= common.right || common.top >= common.bottom) {
            continue;
        }
        if (common.left == a.left && common.top == a.top && common.right == a.right &&
            common.bottom == a.bottom) {
            // The next frame covers all of this one with opaque pixels.
            frame->FirstControlBlock()->SetDisposalMode(DisposeUnspecified);
        }
        report();
    }
}

void TGIFOptimizer::mergePass() {
    const int n = document_.Frames.Count();
    if ((options_ & OptimizeMerge) == 0) {
        count(n);
        return;
    }
    // Walks back to front, so frame p still holds its own pixels when frame i is compared with it.
    for (int i = n - 1; i >= 1; --i) {
        count();
        int p = i - 1;
        // Frames with DisposePrevious are skipped, but frame 0 always remains a candidate. With
        // frames 1 and 2 set to DisposePrevious, frame 3 merges with frame 0.
        while (p > 0 && document_.Frames.Frame(p)->Disposal() == DisposePrevious) {
            --p;
        }
        document_.Frames.Frame(i)->MergeWithPrevious(document_.Frames.Frame(p));
        report();
    }
}

// A frame that cropped to nothing shows the picture before it once more,
// unless that frame's disposal changes the canvas (or there is none): then
// dropping it would drop a picture, and it is kept as one transparent pixel.
bool TGIFOptimizer::canDropEmptied(int index) const {
    if (index == 0) {
        return false;
    }
    const FrameDisposal before = document_.Frames.Frame(index - 1)->Disposal();
    return before != DisposeBackground && before != DisposePrevious;
}

void TGIFOptimizer::cropPass() {
    if ((options_ & OptimizeCrop) == 0) {
        count(document_.Frames.Count());
    } else {
        // Walks back to front, so Delete(i) shifts only frames that have already been visited.
        for (int i = document_.Frames.Count() - 1; i >= 0; --i) {
            count();
            TGIFSubImage* frame = document_.Frames.Frame(i);
            if (CropFrameToOpaque(*frame)) {
                // CropFrameToOpaque returns true only for a frame that has a control block.
                const int delay = frame->FirstControlBlock()->FrameDelay();
                // The emptied frame's delay moves to the frame before it as long as the sum fits
                // in 65535: a delay of 10 plus 20 gives 30 there.
                if (canDropEmptied(i) && CanAddFrameDelay(*document_.Frames.Frame(i - 1), delay)) {
                    AddFrameDelay(*document_.Frames.Frame(i - 1), delay);
                    document_.Frames.Delete(i);
                } else {
                    KeepAsOnePixel(*frame);
                }
            }
            report();
        }
    }
    count(document_.Frames.Count());
}

void TGIFOptimizer::cleanupSecondPass() {
    // Taken before any deletion, so it reflects the frame count the pass started with.
    const bool single = document_.Frames.Count() == 1;
    for (int i = document_.Frames.Count() - 1; i >= 0; --i) {
        if (CleanUpFrame(*document_.Frames.Frame(i), i == 0, single)) {
            document_.Frames.Delete(i);
        }
    }
    report();
}

bool DropUnusedTransparency(TGIFSubImage& frame) {
    if (!frame.HasTransparency() || frame.FirstControlBlock() == nullptr) {
        return false;
    }
    const auto& pixels = frame.PixelIndices();
    // If any pixel uses the transparent index, transparency stays on.
    if (std::find(pixels.begin(), pixels.end(), frame.FirstControlBlock()->TransparentIndex()) !=
        pixels.end()) {
        return false;
    }
    frame.FirstControlBlock()->SetTransparencyOn(false);
    return true;
}

bool CropFrameToOpaque(TGIFSubImage& frame) {
    // Blank, opaque and control-less frames have nothing to crop. A frame disposed to background
    // clears its own rectangle, and cropping it would shrink the area that gets cleared.
    if (frame.IsBlank() || !frame.HasTransparency() || frame.FirstControlBlock() == nullptr ||
        frame.Disposal() == DisposeBackground) {
        return false;
    }
    frame.CropTransparent();
    return frame.IsBlank();
}

void KeepAsOnePixel(TGIFSubImage& frame) {
    // A 1×1 frame at the same corner, holding the transparent index, shows nothing but keeps the
    // frame and its delay.
    frame.PlaceFrame(frame.FrameLeft(), frame.FrameTop(), 1, 1);
    frame.PixelAt(0, 0) = frame.FirstControlBlock()->TransparentIndex();
}

bool CanAddFrameDelay(const TGIFSubImage& frame, int delay) {
    const TGIFGraphicControlExtension* control = frame.FirstControlBlock();
    // A frame without a control block counts as delay 0. The limit is the 16-bit GIF delay field,
    // so 65000 + 600 fails.
    return (control != nullptr ? control->FrameDelay() : 0) + delay <= 65535;
}

void AddFrameDelay(TGIFSubImage& frame, int delay) {
    if (frame.FirstControlBlock() == nullptr) {
        frame.FrameExtensions.Emplace<TGIFGraphicControlExtension>();
    }
    TGIFGraphicControlExtension* control = frame.FirstControlBlock();
    control->SetFrameDelay(
        static_cast<std::uint16_t>(std::min(control->FrameDelay() + delay, 65535)));
}

bool CleanUpFrame(TGIFSubImage& frame, bool first, bool single) {
    TGIFExtensionList& extensions = frame.FrameExtensions;
    // Walks back to front, so Delete(e) does not shift extensions still to visit.
    for (int e = extensions.Count() - 1; e >= 0; --e) {
        TGIFExtension* ext = extensions.Extension(e);
        // TGIFAppExtNSLoop stays only on the first frame of an animation with more than one frame.
        const bool idle = dynamic_cast<TGIFCommentExtension*>(ext) != nullptr ||
                          dynamic_cast<TGIFTextExtension*>(ext) != nullptr ||
                          dynamic_cast<TGIFUnknownAppExtension*>(ext) != nullptr ||
                          (dynamic_cast<TGIFAppExtNSLoop*>(ext) != nullptr && (!first || single));
        if (idle) {
            extensions.Delete(e);
        }
    }
    if (TGIFGraphicControlExtension* control = frame.FirstControlBlock()) {
        const FrameDisposal disposal = control->DisposalMode();
        // A delay is kept even on a single frame: the file holds how long
        // its picture is shown (a still clip's length).
        if (control->FrameDelay() == 0 && !control->TransparencyOn() && !control->WaitsForInput() &&
            (disposal == DisposeUnspecified || disposal == DisposeKeep || single)) {
            // The block goes when it has no delay, no transparency, no input wait and a plain
            // disposal; on a single frame, any disposal qualifies.
            extensions.Delete(extensions.IndexOf(control));
        }
    }
    // True tells the caller to delete the frame, since it has no pixels and no blocks left.
    return frame.IsBlank() && extensions.Count() == 0;
}

} // namespace lumaroll
