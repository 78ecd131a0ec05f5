#include "convert/run/FramePipeline.h"

#include "convert/prepare/WatermarkOverlay.h"
#include "gif/document/GIFAppExtNSLoop.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFSubImage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace lumaroll {

namespace {

// libimagequant runs inside our workers, one picture each: no threads of
// its own that would spin while idle.
void singleThreadedQuantizer() {
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
}

template <typename T>
bool ready(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Every 8th pixel of every 8th row, for a quick comparison of two pictures.
std::vector<std::uint8_t> sampleOf(const BgraImage& picture) {
    std::vector<std::uint8_t> sample;
    for (int y = 0; y < picture.height; y += 8) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width; x += 8) {
            sample.insert(sample.end(), row + 4 * x, row + 4 * x + 3);
        }
    }
    return sample;
}

// The writer's merge for the smaller-file mode: frames come with their
// palette in a fixed order and a spare entry for transparency, so that
// frames keeping a palette share the global table.
TStreamMerge mergeFor(const TLossySettings& lossy, bool shareTables) {
    return {.tolerance = lossy.tolerance,
            .spareLastEntry = lossy.spareIndex,
            .shareTables = lossy.spareIndex && shareTables};
}

// A frame of the palette in its own order and the picture's indices, with
// a last, spare entry that no pixel uses.
std::unique_ptr<TGIFSubImage> frameWithSpareEntry(const IndexedPicture& picture) {
    auto frame = std::make_unique<TGIFSubImage>(nullptr);
    for (const Rgb& c : picture.palette) {
        frame->LocalColors.AppendColor(MakeColor(c.red, c.green, c.blue));
    }
    frame->LocalColors.AppendColor(MakeColor(0, 0, 0));
    frame->PlaceFrame(0, 0, picture.width, picture.height);
    std::copy(picture.indices.begin(), picture.indices.end(), frame->RequirePixels());
    return frame;
}

} // namespace

TFramePipeline::TFramePipeline(Stream& out, const TFrameOptions& options, TPipelineSetup setup)
    : options_(options), setup_(std::move(setup)),
      writer_(out, setup_.optimizeOptions,
              mergeFor(LossySettings(setup_.lossy), setup_.shareTables)),
      lossy_(LossySettings(setup_.lossy)) {
    quantizeColors_ = lossy_.spareIndex ? std::min(options_.colors, 255) : options_.colors;
    singleThreadedQuantizer();
    const int threads = setup_.threads > 0 ? setup_.threads : WorkerPool::MachineThreads();
    limit_ = static_cast<std::size_t>(threads) + 2;
    pool_ = std::make_unique<WorkerPool>(threads, singleThreadedQuantizer);
}

TFramePipeline::~TFramePipeline() {
    pool_.reset(); // stops the workers before the data they use goes
}

bool TFramePipeline::stillHint(const BgraImage& decoded) {
    std::vector<std::uint8_t> sample = sampleOf(decoded);
    int still = 0;
    if (sample.size() == previousSample_.size()) {
        for (std::size_t i = 0; i + 2 < sample.size(); i += 3) {
            const int d = std::abs(sample[i] - previousSample_[i]) +
                          std::abs(sample[i + 1] - previousSample_[i + 1]) +
                          std::abs(sample[i + 2] - previousSample_[i + 2]);
            still += d <= 6 ? 1 : 0;
        }
    }
    const std::size_t pixels = sample.size() / 3;
    previousSample_ = std::move(sample);
    return pixels > 0 && still >= PaletteChooser::kStillShare * static_cast<double>(pixels);
}

void TFramePipeline::Add(BgraImage decoded, std::uint16_t delay, bool last) {
    while (inFlight() >= limit_) {
        pump(true);
    }
    // Ping-pong goes back from the clip's last frame when there is a frame
    // between it and the first one (with loop the first frame follows anyway).
    const int frames = added_ + 1;
    const bool wayBack = setup_.pingPong && last && frames >= (setup_.loop ? 3 : 2);
    // While pictures keep the palette before them and this one looks as
    // still, the quantizer is left to the decision, which then mostly skips
    // it; otherwise a worker runs it now. (Either way the same palette
    // results.)
    const bool quantize = lossy_.freshPalettes || !stillHint(decoded);
    auto picture = std::make_shared<BgraImage>(std::move(decoded));
    const TFrameOptions* options = &options_;
    const PaletteChooser* chooser = &chooser_;
    const int n = quantizeColors_;
    submit({pool_->Submit([picture, options, chooser, quantize, n] {
                thread_local FramePreparer preparer;
                Composed c{preparer.Compose(*picture, *options), {}};
                c.proposal = chooser->Propose(c.picture, n, quantize);
                return c;
            }),
            last && !wayBack ? lastDelay(delay) : delay, added_, last && !wayBack,
            setup_.pingPong && !last});
    if (wayBack) {
        addWayBack();
    }
}

std::uint16_t TFramePipeline::lastDelay(std::uint16_t delay) const {
    return static_cast<std::uint16_t>(std::min(delay + std::max(setup_.endPause, 0), 65535));
}

void TFramePipeline::submit(Pending pending) {
    ++added_;
    composing_.push_back(std::move(pending));
    pump(false);
}

void TFramePipeline::addWayBack() {
    // Every picture of the way forward is recorded once it has been decided.
    while (!composing_.empty() || deciding_) {
        pump(true);
    }
    const std::size_t first = setup_.loop ? 1 : 0;
    const PaletteChooser* chooser = &chooser_;
    const int n = quantizeColors_;
    for (std::size_t i = recorded_.Count(); i-- > first;) {
        while (inFlight() >= limit_) {
            pump(true);
        }
        auto picture = std::make_shared<RgbImage>(recorded_.Read(i));
        const bool last = i == first;
        const std::uint16_t delay = last ? lastDelay(recorded_.Delay(i)) : recorded_.Delay(i);
        submit({pool_->Submit([picture, chooser, n] {
                    Composed c{std::move(*picture), {}};
                    c.proposal = chooser->Propose(c.picture, n, true);
                    return c;
                }),
                delay, added_, last, false});
        if (setup_.sentBack) {
            setup_.sentBack();
        }
    }
    recorded_.Clear();
}

void TFramePipeline::encode(std::vector<std::unique_ptr<TGIFSubImage>> frames) {
    for (auto& finished : frames) {
        auto frame = std::make_shared<std::unique_ptr<TGIFSubImage>>(std::move(finished));
        encoding_.push_back(pool_->Submit([frame] {
            Encoded e{std::move(*frame), {}};
            e.data = TGIFStreamWriter::EncodePixels(*e.frame);
            return e;
        }));
    }
}

void TFramePipeline::submitMapping(const Pending& pending, std::shared_ptr<Composed> composed,
                                   std::vector<Rgb> palette) {
    const int colors = options_.colors;
    const bool ordered = lossy_.orderedDither && colors < 256;
    const bool loopFirst = setup_.loop && pending.index == 0;
    const bool onceLast = !setup_.loop && pending.last;
    const std::uint16_t delay = pending.delay;
    const std::uint8_t optimize = setup_.optimizeOptions;
    const bool lossy = lossy_.spareIndex;
    mapping_.push_back(pool_->Submit([composed = std::move(composed), palette = std::move(palette),
                                      colors, ordered, loopFirst, onceLast, delay, optimize,
                                      lossy]() mutable {
        // In the smaller-file mode the writer compares what the screen shows
        // with the colours the indices aim at (with the ordered threshold).
        RgbImage aimed;
        const IndexedPicture indexed =
            ordered
                ? FrameColorReducer::MapOrdered(composed->picture, std::move(palette),
                                                lossy ? &aimed : nullptr)
                : FrameColorReducer::MapToPalette(composed->picture, std::move(palette), colors);
        if (ordered && lossy) {
            composed->picture = std::move(aimed);
        }
        std::unique_ptr<TGIFSubImage> frame;
        if (lossy) {
            frame = frameWithSpareEntry(indexed);
        } else {
            const TBitmap bitmap = MakeGifBitmap(indexed);
            frame = std::make_unique<TGIFSubImage>(nullptr);
            frame->ImportPicture(&bitmap);
        }
        if (loopFirst || onceLast) {
            frame->FrameExtensions.Emplace<TGIFAppExtNSLoop>().RepeatCount = loopFirst ? 0 : 1;
        }
        frame->FrameExtensions.Emplace<TGIFGraphicControlExtension>().SetFrameDelay(delay);
        if (!lossy) {
            // (The smaller-file mode keeps the palette's order, so that
            // frames can share it.)
            TGIFStreamWriter::PrepareFrame(*frame, optimize);
        }
        return Mapped{std::move(frame), lossy ? std::move(composed) : nullptr};
    }));
}

bool TFramePipeline::decide() {
    const int n = quantizeColors_;
    if (deciding_) {
        // A picture that needs a new palette, its quantizer running on a worker.
        if (!ready(deciding_->quantized)) {
            return false;
        }
        chooser_.Adopt(n, deciding_->quantized.get(), palettePicture(*deciding_->composed));
        submitMapping(deciding_->pending, std::move(deciding_->composed), chooser_.Previous());
        deciding_.reset();
        return true;
    }
    if (composing_.empty() || !ready(composing_.front().composed)) {
        return false;
    }
    Pending pending = std::move(composing_.front());
    composing_.pop_front();
    auto composed = std::make_shared<Composed>(pending.composed.get());
    if (pending.record) {
        recorded_.Append(composed->picture, pending.delay);
    }
    TPaletteProposal& proposal = composed->proposal;
    // In order: whether the palette before still serves.
    if (proposal.distinct) {
        std::vector<Rgb> colors = std::move(proposal.colors);
        submitMapping(pending, std::move(composed), std::move(colors));
    } else if (lossy_.freshPalettes ? chooser_.KeepsStill(composed->picture, n)
                                    : chooser_.Keeps(composed->picture, n)) {
        submitMapping(pending, std::move(composed), chooser_.Previous());
    } else if (proposal.quantized) {
        chooser_.Adopt(n, std::move(proposal), palettePicture(*composed));
        submitMapping(pending, std::move(composed), chooser_.Previous());
    } else {
        // The guess that it would keep the palette was wrong: the quantizer
        // runs on a worker while this thread goes on decoding.
        const PaletteChooser* chooser = &chooser_;
        std::future<TPaletteProposal> quantized = pool_->Submit(
            [composed, chooser, n] { return chooser->Propose(composed->picture, n, true); });
        deciding_.emplace(Deciding{std::move(pending), std::move(composed), std::move(quantized)});
    }
    return true;
}

void TFramePipeline::pump(bool wait) {
    const std::uint64_t seen = pool_->Finished();
    bool moved = false;
    while (!encoding_.empty() && ready(encoding_.front())) {
        Encoded e = encoding_.front().get();
        encoding_.pop_front();
        writer_.Write(*e.frame, e.data);
        moved = true;
    }
    while (!mapping_.empty() && ready(mapping_.front())) {
        Mapped mapped = mapping_.front().get();
        mapping_.pop_front();
        writer_.Add(std::move(mapped.frame), true,
                    mapped.composed ? mapped.composed->picture.pixels.data() : nullptr);
        encode(writer_.TakeFinished());
        moved = true;
    }
    while (decide()) {
        moved = true;
    }
    if (!moved && wait) {
        pool_->WaitForFinish(seen, std::chrono::milliseconds(20));
        if (setup_.keepAlive) {
            setup_.keepAlive();
        }
    }
}

void TFramePipeline::Finish() {
    while (!composing_.empty() || deciding_ || !mapping_.empty()) {
        pump(true);
    }
    writer_.Finish();
    encode(writer_.TakeFinished());
    while (!encoding_.empty()) {
        pump(true);
    }
    writer_.Close();
}

} // namespace lumaroll
