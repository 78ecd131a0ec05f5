#pragma once

#include <QSlider>
#include <functional>

namespace lumaroll {

// The player's track bar: positions 0 ... 500, moved by one position by its
// keys (Up and keypad plus forward, Down and keypad minus back, Page Up and
// Page Down, Home and End); a click on the groove puts the thumb there and
// holds it, as if it had been dragged there. It shows the clip as a
// selection range. A key handler sees keys first and may consume them.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    TrackBar(QWidget* parent, const QString& name);

    void SetSelection(int start, int end);
    void SetSelStart(int start) { SetSelection(start, selEnd_); }
    void SetSelEnd(int end) { SetSelection(selStart_, end); }
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }

    // Called before the track bar handles a key; true consumes it.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The groove and the thumb as the style draws them.
    struct Parts {
        QRect groove;
        QRect handle;
    };
    Parts parts() const;
    // The value at x, by the groove and the thumb as the style draws them.
    int valueAt(int x) const;

    int selStart_ = 0;
    int selEnd_ = 0;
};

} // namespace lumaroll
