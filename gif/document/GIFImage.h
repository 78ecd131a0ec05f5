#pragma once

#include "gif/codec/GIFTypes.h"
#include "gif/document/GIFHeader.h"
#include "gif/document/GIFImageList.h"

#include <functional>
#include <memory>
#include <string>

namespace lumaroll {

class Stream;
class TGIFSubImage;
class TGraphic;
class TPicture;

// An animated GIF document in memory: the header and an ordered list of
// frames, each with its extension blocks. Built, optimized and saved once
// per conversion; it can also read GIF files.
class TGIFImage {
public:
    TGIFImage();
    ~TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    TGIFImageList Frames;
    TGIFHeader ScreenHeader;

    ColorReductionMethod ReductionMethod = ReduceWebPalette;
    int ReductionBitDepth = 8;
    DitherMethod DitherStyle = DitherNearest;
    TGIFCompression CompressionMethod = cmLZW;
    TGIFWarningHandler WarningHandler;
    TProgressEvent OnProgress;
    // Called whenever the document changes.
    std::function<void()> OnChange;

    void ClearDocument();
    bool Empty() const { return Frames.Count() == 0; }

    // 0 without frames; otherwise the highest version the frames need, up to
    // the first frame that needs GIF89a.
    int RequiredVersion() const;
    int MaxColorDepth() const;
    int MaxColorResolution() const;

    int Width() const { return ScreenHeader.CanvasWidth; }
    int Height() const { return ScreenHeader.CanvasHeight; }
    // Raise when a frame would no longer fit.
    void SetWidth(int width);
    void SetHeight(int height);

    // Appends this very frame; the document becomes its owner. Returns its index.
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    // Appends a new, empty frame and returns it; the document owns it.
    TGIFSubImage& EmplaceFrame();
    // Appends a new frame imported from a picture; when the import fails the
    // document is left as it was and the error propagates.
    int AddFrame(const TGraphic& graphic);
    int AddFrame(const TPicture& picture);

    // Shrinks the animation without changing what it shows; options is a set
    // of OptimizeOptions. reductionBits and dither are accepted and not used.
    void OptimizeAnimation(std::uint8_t options, ColorReductionMethod reduction, int reductionBits,
                           DitherMethod dither);

    void SaveToStream(Stream& stream);
    void SaveToFile(const std::string& path);
    // On an error the document is cleared, the stream goes back to where
    // reading started and the error propagates.
    void LoadFromStream(Stream& stream);
    void LoadFromFile(const std::string& path);

    // Passes a warning to WarningHandler when one is set.
    void Warning(const void* sender, int severity, const std::string& message) const;
    void Progress(const void* sender, TProgressStage stage, int percent, bool redrawNow,
                  const std::string& message) const;
    void Changed() const;
};

} // namespace lumaroll
