#include "convert/encode/GifFrameEncoder.h"

#include "convert/threads/WorkerPool.h"
#include "gif/codec/Stream.h"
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

template <typename T>
bool ready(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Every 8th pixel of every 8th row, for a quick comparison of two pictures.
std::vector<std::uint8_t> sampleOf(const RgbImage& picture) {
    std::vector<std::uint8_t> sample;
    for (int y = 0; y < picture.height; y += 8) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width; x += 8) {
            sample.insert(sample.end(), row + 3 * x, row + 3 * x + 3);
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

// libimagequant runs inside the pipeline's workers, one picture each: no
// threads of its own that would spin while idle.
void quantizeSingleThreaded() {
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
}

} // namespace

EncoderFactory GifEncoderInto(Stream& out, const TGifEncoderSetup& setup) {
    return [&out, setup](WorkerPool& workers) {
        return std::make_unique<TGifFrameEncoder>(out, workers, setup);
    };
}

TGifFrameEncoder::TGifFrameEncoder(Stream& out, WorkerPool& pool, const TGifEncoderSetup& setup)
    : out_(out), pool_(pool), setup_(setup),
      writer_(out, setup.optimizeOptions, mergeFor(LossySettings(setup.lossy), setup.shareTables)),
      lossy_(LossySettings(setup.lossy)) {
    quantizeColors_ = lossy_.spareIndex ? std::min(setup_.colors, 255) : setup_.colors;
    quantizeSingleThreaded();
    writtenTo_ = out_.position();
}

TGifFrameEncoder::~TGifFrameEncoder() = default;

bool TGifFrameEncoder::stillHint(const RgbImage& picture) {
    std::vector<std::uint8_t> sample = sampleOf(picture);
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

void TGifFrameEncoder::Add(RgbImage picture, std::uint16_t delay, bool last) {
    // While pictures keep the palette before them and this one looks as
    // still, the quantizer is left to the decision, which then mostly skips
    // it; otherwise a worker runs it now. (Either way the same palette
    // results.)
    const bool quantize = lossy_.freshPalettes || !stillHint(picture);
    auto shared = std::make_shared<RgbImage>(std::move(picture));
    const PaletteChooser* chooser = &chooser_;
    const int n = quantizeColors_;
    proposing_.push_back({pool_.Submit([shared, chooser, quantize, n] {
                              quantizeSingleThreaded();
                              Composed c{std::move(*shared), {}};
                              c.proposal = chooser->Propose(c.picture, n, quantize);
                              return c;
                          }),
                          delay, added_, last});
    ++added_;
    lastAdded_ = lastAdded_ || last;
}

void TGifFrameEncoder::encode(std::vector<std::unique_ptr<TGIFSubImage>> frames) {
    for (auto& finished : frames) {
        auto frame = std::make_shared<std::unique_ptr<TGIFSubImage>>(std::move(finished));
        encoding_.push_back(pool_.Submit([frame] {
            Encoded e{std::move(*frame), {}};
            e.data = TGIFStreamWriter::EncodePixels(*e.frame);
            return e;
        }));
    }
}

void TGifFrameEncoder::write(Encoded& encoded) {
    writer_.Write(*encoded.frame, encoded.data);
    const std::int64_t end = out_.position();
    frameBytes_.push_back(end - writtenTo_);
    writtenTo_ = end;
}

void TGifFrameEncoder::submitMapping(const Pending& pending, std::shared_ptr<Composed> composed,
                                     std::vector<Rgb> palette) {
    const int colors = setup_.colors;
    const bool ordered = lossy_.orderedDither && colors < 256;
    const bool loopFirst = setup_.loop && pending.index == 0;
    const bool onceLast = !setup_.loop && pending.last;
    const std::uint16_t delay = pending.delay;
    const std::uint8_t optimize = setup_.optimizeOptions;
    const bool lossy = lossy_.spareIndex;
    const TPictureArea overlay = setup_.overlay;
    mapping_.push_back(
        pool_.Submit([composed = std::move(composed), palette = std::move(palette), colors, ordered,
                      loopFirst, onceLast, delay, optimize, lossy, overlay]() mutable {
            quantizeSingleThreaded();
            // In the smaller-file mode the writer compares what the screen shows
            // with the colours the indices aim at (with the ordered threshold).
            RgbImage aimed;
            const IndexedPicture indexed =
                ordered ? FrameColorReducer::MapOrdered(composed->picture, std::move(palette),
                                                        lossy ? &aimed : nullptr)
                        : FrameColorReducer::MapToPalette(composed->picture, std::move(palette),
                                                          colors, overlay);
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

bool TGifFrameEncoder::decide() {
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
    if (proposing_.empty() || !ready(proposing_.front().proposed)) {
        return false;
    }
    Pending pending = std::move(proposing_.front());
    proposing_.pop_front();
    auto composed = std::make_shared<Composed>(pending.proposed.get());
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
        // runs on a worker while the pipeline goes on.
        const PaletteChooser* chooser = &chooser_;
        std::future<TPaletteProposal> quantized = pool_.Submit([composed, chooser, n] {
            quantizeSingleThreaded();
            return chooser->Propose(composed->picture, n, true);
        });
        deciding_.emplace(Deciding{std::move(pending), std::move(composed), std::move(quantized)});
    }
    return true;
}

bool TGifFrameEncoder::Pump() {
    bool moved = false;
    while (!encoding_.empty() && ready(encoding_.front())) {
        Encoded e = encoding_.front().get();
        encoding_.pop_front();
        write(e);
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
    // After the last frame the optimizer gives up the frames it held back.
    if (lastAdded_ && !writerFinished_ && proposing_.empty() && !deciding_ && mapping_.empty()) {
        writer_.Finish();
        encode(writer_.TakeFinished());
        writerFinished_ = true;
        moved = true;
    }
    return moved;
}

std::size_t TGifFrameEncoder::InFlight() const {
    const std::size_t pending =
        proposing_.size() + (deciding_ ? 1 : 0) + mapping_.size() + encoding_.size();
    return pending + (lastAdded_ && !writerFinished_ ? 1 : 0);
}

void TGifFrameEncoder::Close() {
    writer_.Close();
}

} // namespace lumaroll
