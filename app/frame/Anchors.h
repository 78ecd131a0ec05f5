#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace lumaroll {

// How one control follows the window's growth: fractions of the growth
// by which it moves and grows (0: stays, 1: all of it, 0.5: keeps centred).
struct TFollow {
    double moveX = 0;
    double moveY = 0;
    double growWidth = 0;
    double growHeight = 0;
};

// How the controls of a window that can grow follow its growth, each from
// the place it had at the window's smallest size.
class TAnchors {
public:
    using Follow = TFollow;
    static constexpr Follow kStays{};
    static constexpr Follow kRight{1, 0, 0, 0};
    static constexpr Follow kBottom{0, 1, 0, 0};
    static constexpr Follow kBottomRight{1, 1, 0, 0};
    static constexpr Follow kBottomCentre{0.5, 1, 0, 0};
    static constexpr Follow kCentre{0.5, 0.5, 0, 0};
    static constexpr Follow kWide{0, 0, 1, 0};
    static constexpr Follow kWideAtBottom{0, 1, 1, 0};
    static constexpr Follow kWideAndTall{0, 0, 1, 1};

    // The widget's present geometry is its place at no growth.
    void Add(QWidget* widget, Follow follow);
    // Places every widget for a window grown by growth.
    void Apply(QSize growth) const;

private:
    struct Anchor {
        QPointer<QWidget> widget;
        QRect base;
        Follow follow;
    };
    std::vector<Anchor> anchors_;
};

} // namespace lumaroll
