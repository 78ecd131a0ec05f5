#include "gif/codec/LZWEncoder.h"

#include <algorithm>

namespace lumaroll {

void TLZWEncoder::EmitCode(int code) {
    packCode(code);
    if (clearPending_) {
        codeWidth_ = startWidth_;
        widthLimit_ = (1 << startWidth_) - 1;
        clearPending_ = false;
    } else if (nextFreeCode_ > widthLimit_) {
        ++codeWidth_;
        widthLimit_ = codeWidth_ == 12 ? 4096 : (1 << codeWidth_) - 1;
    }
}

void TLZWEncoder::EmitClear() {
    clearPending_ = true;
    TLZWEncoder::EmitCode(clearCode_);
    if (table_) {
        table_->EmptyTable();
    }
    index_->clear();
    nextFreeCode_ = clearCode_ + 2;
}

// The hash table is the table of record: every string is stored in it, and a
// store that finds its probe sequence full starts a new table. Lookups go to
// the string index, which mirrors the hash table exactly and answers in one
// access. A probe sequence covers 4004 slots; from code size 7 on a table
// holds at most 4095 - 130 = 3965 strings, so no sequence can ever be full and
// the hash table would only repeat the index: it is then left out. The pixel loop runs a contiguous
// span at a time; the colour limit is checked for the whole span first, and coding stops at the
// first bad pixel exactly where a pixel-by-pixel check would.
void TLZWEncoder::EncodeBody() {
    const bool tableCanFill = 4095 - firstFreeCode_ >= THashTable::kCycleLength;
    if (tableCanFill) {
        table_ = std::make_unique<THashTable>();
    }
    index_ = std::make_unique<StringIndex>(codeSize_);
    StringIndex& index = *index_;
    const int codeSize = codeSize_;
    nextFreeCode_ = firstFreeCode_;
    TLZWEncoder::EmitClear();

    const auto limit = static_cast<std::uint8_t>(std::min(colorLimit_ - 1, 255));
    const bool anyValid = colorLimit_ > 0;
    int prefix = -1;
    const std::uint8_t* p = nullptr;
    const std::uint8_t* end = nullptr;
    while (nextSpan(p, end)) {
        const std::uint8_t* bad =
            anyValid ? std::find_if(p, end, [limit](std::uint8_t v) { return v > limit; }) : p;
        if (prefix < 0 && p < bad) {
            prefix = *p++;
        }
        for (; p < bad; ++p) {
            const std::uint32_t pixel = *p;
            const std::uint32_t cell = StringIndex::cellOf(prefix, pixel, codeSize);
            const int code = index.lookup(cell);
            if (code != 0) {
                prefix = code;
                continue;
            }
            TLZWEncoder::EmitCode(prefix);
            const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | pixel;
            prefix = static_cast<int>(pixel);
            if (nextFreeCode_ >= 4095 ||
                (tableCanFill && !table_->StoreString(key, nextFreeCode_))) {
                TLZWEncoder::EmitClear();
            } else {
                index.store(cell, nextFreeCode_);
                ++nextFreeCode_;
            }
        }
        if (bad != end) {
            throw GIFException("Color not in color table");
        }
    }
    TLZWEncoder::EmitCode(prefix);
    index_.reset();
    table_.reset();
}

} // namespace lumaroll
