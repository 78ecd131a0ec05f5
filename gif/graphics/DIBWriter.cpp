/*
 * Builds a BMP image in memory and hands it to the target bitmap through the BMP reader. The
 * constructor only checks its arguments and computes the padded row size. The first ScanLine call
 * allocates the info header, the colour table and the zeroed rows. FileBytes puts the 14-byte file
 * header in front, and the destructor parses those bytes with LoadFromBmp, so the target gets
 * whatever the rows hold at that moment.
 */
#include "gif/graphics/DIBWriter.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"
#include "gif/codec/MemoryStream.h"

namespace lumaroll {

namespace {

// Writes v little-endian into four bytes that already exist at the given position.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace

TDIBWriter::TDIBWriter(TBitmap& target, const Palette& palette, int height, int width,
                       TPixelFormat format)
    : TDIB(target, format), palette_(palette), width_(width), height_(height) {
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit) {
        throw GIFException("Unsupported PixelFormat");
    }
    if (width <= 0 || height <= 0) {
        throw GIFException("Invalid image dimensions");
    }
    const std::size_t bits = format == TPixelFormat::pf8bit ? 8 : 24;
    // Rows are padded to 4 bytes: a width of 3 at 8 bits is 24 bits, rounded up to 32, so 4 bytes.
    rowBytes_ = ((static_cast<std::size_t>(width) * bits + 31) & ~std::size_t{31}) / 8;
}

void TDIBWriter::allocate() {
    const bool indexed = format_ == TPixelFormat::pf8bit;
    const std::size_t table = indexed ? 256 * 4 : 0;
    // The rows follow the 40-byte info header and, for 8 bits, a full 256-entry table even when
    // the palette has fewer entries.
    rowsOffset_ = 40 + table;
    image_.assign(rowsOffset_ + rowBytes_ * static_cast<std::size_t>(height_), 0);
    putU32(image_, 0, 40);
    putU32(image_, 4, static_cast<std::uint32_t>(width_));
    putU32(image_, 8, static_cast<std::uint32_t>(height_));
    putU16(&image_[12], 1);
    putU16(&image_[14], indexed ? 8 : 24);
    if (indexed) {
        const std::size_t n = std::min<std::size_t>(palette_.entries.size(), 256);
        // LoadFromBmp reads offset 32 as the colour count, so all 256 entries are read back; slots
        // the palette does not fill stay zero.
        putU32(image_, 32, 256);
        putU32(image_, 36, static_cast<std::uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const PaletteEntry& e = palette_.entries[i];
            image_[40 + 4 * i] = e.blue;
            image_[41 + 4 * i] = e.green;
            image_[42 + 4 * i] = e.red;
        }
    }
}

std::uint8_t* TDIBWriter::ScanLine(int y) {
    if (image_.empty()) {
        allocate();
    }
    if (y < 0 || y >= height_) {
        throw GIFException("Scan line index out of range");
    }
    // Row 0 is the top of the picture but is stored last, because the positive height tells the
    // reader the rows run bottom-up.
    return image_.data() + rowsOffset_ + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_;
}

std::vector<std::uint8_t> TDIBWriter::FileBytes() const {
    if (image_.empty()) {
        return {};
    }
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    putU32(file, 2, static_cast<std::uint32_t>(14 + image_.size()));
    // The pixel data starts after the file header, the info header and the table.
    putU32(file, 10, static_cast<std::uint32_t>(14 + rowsOffset_));
    file.insert(file.end(), image_.begin(), image_.end());
    return file;
}

TDIBWriter::~TDIBWriter() {
    // Nothing is handed over if no row was ever accessed.
    if (image_.empty()) {
        return;
    }
    MemoryStream stream(FileBytes());
    try {
        bitmap_.LoadFromBmp(stream);
    } catch (...) {
        // Destruction cannot report; the target keeps what it had.
    }
}

} // namespace lumaroll
