// Import of pictures and other frames into a frame.
#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"
#include "gif/color/ColorReduction.h"
#include "gif/document/GIFGraphicControlExtension.h"
#include "gif/document/GIFImage.h"
#include "gif/document/GIFSubImage.h"
#include "gif/graphics/Bitmap.h"
#include "gif/graphics/DIBReader.h"
#include "gif/graphics/Icon.h"
#include "gif/graphics/Metafile.h"
#include "gif/graphics/Picture.h"

#include <array>

namespace lumaroll {

namespace {

const std::string kMessage = "Converting...";

// Colour -> index pairs in front of the colour table, searched from the most
// recently used entry backwards.
class RecentColors {
public:
    int find(TColor color) {
        // (i + 7) % 8 steps back one slot, so at most 8 entries are checked, newest first; an
        // unused slot ends the search because slots fill in order.
        for (int step = 0, i = last_; step < 8; ++step, i = (i + 7) % 8) {
            const Entry& e = entries_[static_cast<std::size_t>(i)];
            if (!e.used) {
                return -1;
            }
            if (e.color == color) {
                // A hit becomes the newest entry, so the next search starts there.
                last_ = i;
                return e.index;
            }
        }
        return -1;
    }
    void store(TColor color, int index) {
        // Writes the slot after the newest, overwriting the oldest once all 8 are used; last_
        // starts at 7, so the first store goes into slot 0.
        last_ = (last_ + 1) % 8;
        entries_[static_cast<std::size_t>(last_)] = {true, color, index};
    }

private:
    struct Entry {
        bool used = false;
        TColor color = 0;
        int index = 0;
    };
    std::array<Entry, 8> entries_{};
    int last_ = 7;
};

TBitmap drawnCopy(const TGraphic& graphic, TColor background) {
    // The 24-bit bitmap is filled with the background colour; a metafile is drawn over it, while
    // an icon replaces it with its own image, discarding the background.
    TBitmap bitmap(graphic.Width(), graphic.Height(), TPixelFormat::pf24bit);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            bitmap.SetPixelColor(x, y, background);
        }
    }
    if (const auto* meta = dynamic_cast<const TMetafile*>(&graphic)) {
        meta->Draw(bitmap);
    } else if (const auto* icon = dynamic_cast<const TIcon*>(&graphic)) {
        bitmap = icon->Image;
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    }
    return bitmap;
}

} // namespace

void TGIFSubImage::Clear() {
    ReleasePixels();
    left_ = top_ = width_ = height_ = 0;
    flags_ = 0;
    LocalColors.ClearTable();
    FrameExtensions.Clear();
}

void TGIFSubImage::ImportPicture(const TPicture& picture) {
    ImportPicture(picture.Graphic.get());
}

void TGIFSubImage::ImportPicture(const TGraphic* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    // Bitmaps go straight to importBitmap, which clears the frame itself; the mask is taken only
    // when the bitmap is marked Transparent.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        const TBitmap mask = bitmap->Transparent ? bitmap->TransparencyMask() : TBitmap();
        importBitmap(*bitmap, bitmap->Transparent ? &mask : nullptr);
        return;
    }
    Clear();
    if (source->Empty()) {
        return;
    }
    if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
        importBitmap(drawnCopy(*icon, 0), &icon->Mask);
    } else if (const auto* meta = dynamic_cast<const TMetafile*>(source)) {
        // What differs between a white and a black background is background.
        const TBitmap white = drawnCopy(*meta, MakeColor(255, 255, 255));
        const TBitmap black = drawnCopy(*meta, 0);
        TBitmap mask(meta->Width(), meta->Height(), TPixelFormat::pf8bit);
        for (int y = 0; y < mask.Height(); ++y) {
            for (int x = 0; x < mask.Width(); ++x) {
                // A pixel that differs between the two renderings is background, so its mask byte
                // becomes 1 and applyMask makes it transparent.
                mask.ScanLine(y)[x] = (white.PixelColor(x, y) ^ black.PixelColor(x, y)) != 0;
            }
        }
        // The black rendering supplies the colours.
        importBitmap(black, &mask);
    } else {
        throw GIFException("Object type not supported for operation");
    }
}

void TGIFSubImage::ImportPicture(const TGIFSubImage& source) {
    // Importing a frame into itself must be a no-op, because Clear would otherwise wipe the source
    // first.
    if (&source == this) {
        return;
    }
    Clear();
    if (source.IsBlank()) {
        return;
    }
    left_ = source.left_;
    top_ = source.top_;
    width_ = source.width_;
    height_ = source.height_;
    flags_ = source.flags_;
    pixels_ = source.pixels_;
    LocalColors.CopyContents(source.LocalColors);
    // A deep copy of the extensions through their GIF form.
    MemoryStream stream;
    // Saving the extensions to memory and loading them back gives this frame its own blocks; the
    // const_cast is needed because SaveToStream is not const.
    const_cast<TGIFExtensionList&>(source.FrameExtensions).SaveToStream(stream);
    stream.setPosition(0);
    FrameExtensions.LoadFromStream(stream);
}

void TGIFSubImage::importBitmap(const TBitmap& bitmap, const TBitmap* mask) {
    Clear();
    if (bitmap.Empty()) {
        return;
    }
    // Both setters go through PlaceFrame, which allocates the buffer and grows the document
    // canvas.
    SetFrameWidth(bitmap.Width());
    SetFrameHeight(bitmap.Height());
    TGIFImage* document = OwnerDocument();
    Progress(psStarting, 0);
    try {
        // Indexed bitmaps are read directly; deeper ones are first reduced with the document's
        // settings, or with ReduceNone, nearest dithering and 8 bits when there is no document.
        if (bitmap.Indexed()) {
            readPixels(bitmap);
        } else {
            TBitmap source = bitmap;
            const TBitmap reduced =
                document != nullptr
                    ? ReduceBitmapColors(source, document->ReductionMethod, document->DitherStyle,
                                         document->ReductionBitDepth, std::nullopt)
                    : ReduceBitmapColors(source, ReduceNone, DitherNearest, 8, std::nullopt);
            // An empty reduction result is treated as a failure.
            if (reduced.Empty()) {
                throw GIFException("Scan line index out of range");
            }
            readPixels(reduced);
        }
        if (mask != nullptr) {
            applyMask(*mask);
        }
    } catch (...) {
        // Any failure still reports psEnding before rethrowing, so a progress listener always sees
        // an end.
        Progress(psEnding, 0);
        throw;
    }
    Progress(psEnding, 100);
}

void TGIFSubImage::readPixels(const TBitmap& bitmap) {
    AllocatePixels();
    const bool deep = !bitmap.Indexed();
    TBitmap working;
    const TBitmap* rows = &bitmap;
    // Deep bitmaps that are not 24-bit are read from a copy passed through TDIBReader, so the
    // default branch always sees 3 bytes per pixel.
    if (deep && bitmap.PixelFormat() != TPixelFormat::pf24bit) {
        working = bitmap;
        TDIBReader reader(working, TPixelFormat::pf24bit);
        rows = &working;
    }
    if (!deep) {
        // Indexed bitmaps keep their palette in the local table, and their bytes are used as
        // indices.
        LocalColors.ImportPalette(bitmap.ColorTable);
    }
    RecentColors recent;
    for (int y = 0; y < height_; ++y) {
        if (y % 32 == 0) {
            // Reported every 32 rows; (y*200 + h) / (2h) is y*100/h rounded, e.g. y=32, h=100
            // gives 6500/200 = 32.
            Progress(psRunning, (y * 200 + height_) / (2 * height_));
        }
        const std::uint8_t* in = rows->ScanLine(y);
        std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * width_;
        switch (rows->PixelFormat()) {
        case TPixelFormat::pf8bit:
            std::copy(in, in + width_, out);
            break;
        case TPixelFormat::pf4bit:
            for (int x = 0; x < width_; ++x) {
                // High nibble first.
                out[x] = x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F;
            }
            break;
        case TPixelFormat::pf1bit:
            for (int x = 0; x < width_; ++x) {
                // Most significant bit first.
                out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
            }
            break;
        default:
            for (int x = 0; x < width_; ++x) {
                // 24-bit rows store B, G, R; the recent-colour ring spares a table search for
                // repeated colours, and AppendIfNew returns either the existing index or a new
                // one.
                const TColor color = MakeColor(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                int index = recent.find(color);
                if (index < 0) {
                    index = LocalColors.AppendIfNew(color);
                    recent.store(color, index);
                }
                out[x] = static_cast<std::uint8_t>(index);
            }
        }
    }
}

void TGIFSubImage::applyMask(const TBitmap& mask) {
    LocalColors.SortByUsage();
    const int count = LocalColors.EntryCount();
    // After sorting by usage, one more entry must fit; an empty or full table leaves the mask
    // unused.
    if (count < 1 || count > 255) {
        return;
    }
    const int t = LocalColors.AppendColor(0);
    TBitmap mask8 = mask;
    TDIBReader reader(mask8, TPixelFormat::pf8bit);
    bool any = false;
    // Both loops are bounded by the frame and by the mask, so a mask of a different size never
    // overruns either one.
    for (int y = 0; y < height_ && y < reader.Height(); ++y) {
        const std::uint8_t* m = reader.ScanLine(y);
        std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_ && x < reader.Width(); ++x) {
            if (m[x] != 0) {
                out[x] = static_cast<std::uint8_t>(t);
                any = true;
            }
        }
    }
    // With no masked pixel, the extra entry is removed again and no control block is added.
    if (!any) {
        LocalColors.RemoveAt(t);
        return;
    }
    auto& control = FrameExtensions.Emplace<TGIFGraphicControlExtension>();
    control.SetTransparencyOn(true);
    control.SetTransparentIndex(t);
}

} // namespace lumaroll
