#pragma once

namespace lumaroll {

// A picture that can be added to a GIF document: a bitmap, an icon or a
// vector drawing.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

} // namespace lumaroll
