/*
 * Holds the whole document, the frame list and the screen header with its global table, and runs
 * loading and saving in file order: header, frames, then trailer, reporting progress and changes
 * through optional callbacks. Loading starts from a cleared document and grows the canvas to hold
 * every frame. On any exception it clears the document again and rewinds the stream before
 * rethrowing. Version and colour depth are derived from the frames and tables when asked for, and
 * each added frame is given this document as owner before it enters the list.
 */
#include "gif/document/GIFImage.h"

#include "gif/codec/FileStream.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/Stream.h"
#include "gif/document/GIFOptimizer.h"
#include "gif/document/GIFSubImage.h"
#include "gif/document/GIFTrailer.h"
#include "gif/graphics/Picture.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace lumaroll {

TGIFImage::TGIFImage() : Frames(this), ScreenHeader(this) {
    // The header exists by now, so clearing also sets its flags for the empty document.
    ClearDocument();
}

TGIFImage::~TGIFImage() {
    // Frames are released in the destructor body, while the header and its global table still
    // exist.
    Frames.Clear();
}

void TGIFImage::ClearDocument() {
    Frames.Clear();
    ScreenHeader.GlobalColors.ClearTable();
    ScreenHeader.CanvasWidth = 0;
    ScreenHeader.CanvasHeight = 0;
    ScreenHeader.RecomputeScreenFlags();
}

int TGIFImage::RequiredVersion() const {
    // 0 when there are no frames; the scan stops once any frame needs 2 or more.
    int version = 0;
    for (int i = 0; i < Frames.Count(); ++i) {
        version = std::max(version, Frames.Frame(i)->RequiredVersion());
        if (version >= 2) {
            break;
        }
    }
    return version;
}

int TGIFImage::MaxColorDepth() const {
    int depth = ScreenHeader.GlobalColors.ColorDepth();
    for (int i = 0; i < Frames.Count(); ++i) {
        depth = std::max(depth, Frames.Frame(i)->LocalColors.ColorDepth());
    }
    return depth;
}

int TGIFImage::MaxColorResolution() const {
    // Depth minus one of the deepest table, so an empty global table with no frames gives -1.
    int resolution = ScreenHeader.GlobalColors.ColorDepth() - 1;
    for (int i = 0; i < Frames.Count(); ++i) {
        resolution = std::max(resolution, Frames.Frame(i)->LocalColors.ColorDepth() - 1);
    }
    return resolution;
}

void TGIFImage::SetWidth(int width) {
    for (int i = 0; i < Frames.Count(); ++i) {
        const TGIFSubImage* f = Frames.Frame(i);
        // Every frame is checked before anything changes, so a throw leaves the width as it was.
        if (f->FrameLeft() + f->FrameWidth() > width) {
            throw GIFException("Image width too small for contained frames");
        }
    }
    // Changed fires only when the value actually differs.
    if (width != ScreenHeader.CanvasWidth) {
        ScreenHeader.CanvasWidth = static_cast<std::uint16_t>(width);
        Changed();
    }
}

void TGIFImage::SetHeight(int height) {
    for (int i = 0; i < Frames.Count(); ++i) {
        const TGIFSubImage* f = Frames.Frame(i);
        if (f->FrameTop() + f->FrameHeight() > height) {
            throw GIFException("Image height too small for contained frames");
        }
    }
    if (height != ScreenHeader.CanvasHeight) {
        ScreenHeader.CanvasHeight = static_cast<std::uint16_t>(height);
        Changed();
    }
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
    if (frame == nullptr) {
        throw GIFException("Object type not supported for operation");
    }
    // The owner is set before the list takes ownership.
    frame->AdoptOwner(this);
    const int index = Frames.Add(std::move(frame));
    Changed();
    return index;
}

TGIFSubImage& TGIFImage::EmplaceFrame() {
    auto frame = std::make_unique<TGIFSubImage>(this);
    TGIFSubImage& made = *frame;
    AddFrame(std::move(frame));
    return made;
}

namespace {

// Imports into a new frame; when that fails, the canvas the import grew is
// put back, so the document is as it was.
template <typename Source>
std::unique_ptr<TGIFSubImage> importNewFrame(TGIFImage& document, const Source& source) {
    const std::uint16_t width = document.ScreenHeader.CanvasWidth;
    const std::uint16_t height = document.ScreenHeader.CanvasHeight;
    auto frame = std::make_unique<TGIFSubImage>(&document);
    try {
        // A TPicture is passed by reference, every other source by address.
        if constexpr (std::is_same_v<Source, TPicture>) {
            frame->ImportPicture(source);
        } else {
            frame->ImportPicture(&source);
        }
    } catch (...) {
        document.ScreenHeader.CanvasWidth = width;
        document.ScreenHeader.CanvasHeight = height;
        throw;
    }
    return frame;
}

} // namespace

int TGIFImage::AddFrame(const TGraphic& graphic) {
    return AddFrame(importNewFrame(*this, graphic));
}

int TGIFImage::AddFrame(const TPicture& picture) {
    return AddFrame(importNewFrame(*this, picture));
}

void TGIFImage::OptimizeAnimation(std::uint8_t options, ColorReductionMethod reduction, int,
                                  DitherMethod) {
    TGIFOptimizer(*this, options, reduction).Run();
}

void TGIFImage::SaveToStream(Stream& stream) {
    static const std::string kMessage = "Saving...";
    Progress(this, psStarting, 0, false, kMessage);
    try {
        ScreenHeader.SaveToStream(stream);
        const int n = Frames.Count();
        for (int i = 0; i < n; ++i) {
            Frames.Frame(i)->SaveToStream(stream);
            // (i + 1) * 100 / n, rounded half away from zero.
            const int percent = ((i + 1) * 200 + n) / (2 * n);
            Progress(&Frames, psRunning, percent, false, kMessage);
        }
        // The trailer is a temporary item written after the last frame.
        TGIFTrailer(this).SaveToStream(stream);
    } catch (...) {
        // A failed save still ends the progress sequence, at 0 percent, before rethrowing.
        Progress(this, psEnding, 0, true, kMessage);
        throw;
    }
    Progress(this, psEnding, 100, true, kMessage);
}

void TGIFImage::SaveToFile(const std::string& path) {
    FileStream file(path, FileStream::Mode::Create);
    SaveToStream(file);
    file.close();
}

void TGIFImage::LoadFromStream(Stream& stream) {
    static const std::string kMessage = "Loading...";
    const std::int64_t start = stream.position();
    // Old frames and table are dropped before the first read, so old and new content never mix.
    ClearDocument();
    Progress(this, psStarting, 0, false, kMessage);
    try {
        ScreenHeader.LoadFromStream(stream);
        Frames.LoadFromStream(stream);
        TGIFTrailer(this).LoadFromStream(stream);
        // The canvas holds every frame.
        for (int i = 0; i < Frames.Count(); ++i) {
            const TGIFSubImage* f = Frames.Frame(i);
            // Each frame's right and bottom edges, capped at 65535, can only enlarge the canvas
            // read from the header.
            ScreenHeader.CanvasWidth = static_cast<std::uint16_t>(std::max<int>(
                ScreenHeader.CanvasWidth, std::min(f->FrameLeft() + f->FrameWidth(), 65535)));
            ScreenHeader.CanvasHeight = static_cast<std::uint16_t>(std::max<int>(
                ScreenHeader.CanvasHeight, std::min(f->FrameTop() + f->FrameHeight(), 65535)));
        }
    } catch (...) {
        // The half-loaded document is cleared and the stream rewound to where loading began.
        ClearDocument();
        stream.setPosition(start);
        Progress(this, psEnding, 0, true, kMessage);
        throw;
    }
    Progress(this, psEnding, 100, true, kMessage);
    // Changed fires only after a complete load.
    Changed();
}

void TGIFImage::LoadFromFile(const std::string& path) {
    FileStream file(path, FileStream::Mode::Read);
    LoadFromStream(file);
}

void TGIFImage::Warning(const void* sender, int severity, const std::string& message) const {
    // Without a handler warnings are dropped, just as progress and change events are without
    // theirs.
    if (WarningHandler) {
        WarningHandler(sender, severity, message);
    }
}

void TGIFImage::Progress(const void* sender, TProgressStage stage, int percent, bool redrawNow,
                         const std::string& message) const {
    if (OnProgress) {
        OnProgress(sender, stage, percent, redrawNow, message);
    }
}

void TGIFImage::Changed() const {
    if (OnChange) {
        OnChange();
    }
}

} // namespace lumaroll
