#pragma once

#include "convert/input/RegularFile.h"
#include "convert/prepare/RgbImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll {

// Pictures kept for a second pass (the way back of ping-pong) outside the
// process's memory: each is written as it comes to an unnamed file in the
// temporary folder and read back one at a time, so that memory stays flat
// however long the clip; the file is gone with the object (or the process).
// The folder is $TMPDIR where it is set, else /var/tmp (on the disk where
// /tmp may be memory), else /tmp.
class PictureSpill {
public:
    PictureSpill() = default;
    PictureSpill(const PictureSpill&) = delete;
    PictureSpill& operator=(const PictureSpill&) = delete;

    // Raises when the picture cannot be written (a full disk, say).
    void Append(const RgbImage& picture, std::uint16_t delay);
    std::size_t Count() const { return entries_.size(); }
    std::uint16_t Delay(std::size_t index) const { return entries_[index].delay; }
    // The picture at index, read back whole; raises when it cannot be.
    RgbImage Read(std::size_t index) const;
    // Forgets every picture (the file shrinks to nothing).
    void Clear();

    static std::string Folder();

private:
    struct Entry {
        std::int64_t offset;
        int width;
        int height;
        std::uint16_t delay;
    };
    void open();

    UniqueFd fd_;
    std::vector<Entry> entries_;
    std::int64_t end_ = 0;
};

} // namespace lumaroll
