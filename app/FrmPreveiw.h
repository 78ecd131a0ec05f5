#pragma once

#include "GifResultPanel.h"
#include "convert/Defaults.h"
#include "convert/FramePreparer.h"
#include "convert/RgbImage.h"
#include "convert/SizeRule.h"
#include "video/BgraImage.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace lumaroll {

class LayerView;

// What the preview shows: the GIF size options (after the size rule), the
// watermark's place and the colour count, as Save takes it (colorCount).
struct TPreviewOptions {
    TSizeOptions size;
    int wmX = 0;
    int wmY = 0;
    int colors = kDefaultColors;
};

// Where and how a new preview window opens.
struct TPreviewWindowSetup {
    QString caption;
    QPoint topLeft;
    QString packFile; // the language pack in force; "" for the built-in texts
    QString language;
    // Pressing Refresh: the main window renders the preview again with the
    // options and the frame of that moment.
    std::function<void()> onRefresh;
    // The estimate, Play GIF, Save this and the size limit (request,
    // saveBytes, maxSizeMB, maxSizeChanged; showFrame is the window's own).
    TGifResultSetup result;
};

// The preview window: the GIF frame the options would make from the frame
// on show, over a faint copy of the scaled frame, with the sizes and the
// colour count under it. At most one exists; it stays on top, is not modal
// and is destroyed when it is closed.
class TFrmPreveiw : public QWidget {
    Q_OBJECT
public:
    ~TFrmPreveiw() override;

    // The open window, or nullptr.
    static TFrmPreveiw* Instance();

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
    void closeEvent(QCloseEvent* event) override;

private:
    TFrmPreveiw(const BgraImage& frame, const RgbaImage& watermark,
                const TPreviewWindowSetup& setup);
    void Render(const TPreviewOptions& options);

    friend void ShowPreview(const TPreviewWindowSetup&, const BgraImage&, const RgbaImage&,
                            const TPreviewOptions&);
    friend void RenderPreview(const TPreviewOptions&);

    // The main window's frame on show and watermark, as they are at each render.
    const BgraImage& FFrame;
    const RgbaImage& FWatermark;
    std::function<void()> onRefresh_;
    FramePreparer preparer_;
};

// Opens the preview window, or renders the open one again (its place and
// title stay).
void ShowPreview(const TPreviewWindowSetup& setup, const BgraImage& frame,
                 const RgbaImage& watermark, const TPreviewOptions& options);
// Renders the open preview window again; nothing when none is open.
void RenderPreview(const TPreviewOptions& options);
// Closes and destroys the open preview window, if any.
void ClosePreview();

} // namespace lumaroll
