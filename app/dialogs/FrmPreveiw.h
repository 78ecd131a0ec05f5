#pragma once

#include "app/dialogs/GifResultPanel.h"
#include "convert/run/GifJob.h"
#include "video/BgraImage.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace lumaroll {

class LayerView;

// Where and how a new preview window opens.
struct TPreviewWindowSetup {
    QString caption;
    // The main window's visible place: the preview opens beside it (right
    // where there is room, else left), whole on its screen.
    QRect besideOf;
    QString packFile; // the language pack in force; "" for the built-in texts
    QString language;
    // Pressing Refresh: the main window renders the preview again with the
    // options and the frame of that moment.
    std::function<void()> onRefresh;
    // The watermark was dragged to (x, y), in GIF pixels.
    std::function<void(int x, int y)> watermarkMoved;
    // The estimate, Play GIF, Save this and the size limit (request,
    // saveBytes, maxBytes, maxBytesChanged; showFrame is the window's own).
    TGifResultSetup result;
};

// The preview window: the GIF frame the job would make from the frame on
// show (the first frame of a GIF of that picture, made by the conversion's
// own pipeline), over a faint copy of the scaled frame, with the sizes and
// the colour count under it. The main window owns it (at most one); it
// stays on top, is not modal and is destroyed when it is closed.
class TFrmPreveiw : public QWidget {
    Q_OBJECT
public:
    TFrmPreveiw(const BgraImage& frame, const TPreviewWindowSetup& setup, QWidget* owner);

    // Renders the layers and the lines for the job, from the frame on show.
    void Render(const TGifJob& job);

    QFrame* RzPanel2 = nullptr;
    LayerView* ImageEnView1 = nullptr;
    QLabel* LabelInfoVideo = nullptr;
    QLabel* LabelInfoGif = nullptr;
    QLabel* LabelSizeVideo = nullptr;
    QLabel* LabelSizeGif = nullptr;
    QLabel* LabelColorGif = nullptr;
    QPushButton* BtnRefresh = nullptr;
    QPushButton* BtnOk = nullptr;
    TGifResultPanel* PanelResult = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Beside the main window, whole on its screen, by the window's frame.
    void placeBeside();
    QRect besideOf_;
    // The main window's frame on show, as it is at each render.
    const BgraImage& FFrame;
    std::function<void()> onRefresh_;
    std::function<void(int, int)> watermarkMoved_;
    // Dragging the watermark: the job last rendered, where the press was
    // (GIF pixels) and the watermark's place then.
    TGifJob shownJob_;
    std::optional<QPoint> wmPress_;
    QPoint wmStart_;
    QPoint gifPixelAt(QPoint viewport) const;
    QRect watermarkRect() const;
};

// The first frame of the GIF the job makes of one picture, as a GIF decoder
// shows it; a null image when the picture is empty.
QImage FirstGifFrame(const BgraImage& picture, const TGifJob& job);
// Closes and destroys the open preview window, if any.
void ClosePreview();

} // namespace lumaroll
