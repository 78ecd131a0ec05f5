/*
 * A tool window over the main window previews the GIF the current options would make. Layer 0 is
 * the scaled video frame, faint and hatched. Layer 1 holds the first GIF frame built from it, or
 * the frames of the GIF while it plays. Render stores the job last shown, and the mouse filter
 * uses it to drag the watermark in GIF pixels, reporting each new place through watermarkMoved_.
 * Refresh, and the end of GIF playback, both call onRefresh_ so the main window renders again. The
 * window is placed beside a given rectangle when built and again when first shown, then kept whole
 * on the screen.
 */
#include "app/dialogs/FrmPreveiw.h"

#include "app/dialogs/Pictures.h"
#include "app/frame/ScreenPlace.h"
#include "app/settings/LanguageSection.h"
#include "convert/jobs/PreviewFrame.h"
#include "convert/prepare/SizeRule.h"
#include "widgets/LayerView.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace lumaroll {

namespace {

// Layer 0 is drawn at this transparency so that the GIF layer stands out above it.
constexpr int kFaintFrame = 70; // layer 0's transparency

// The outline and cross-hatching over the scaled frame that show which
// part of it the cut-out GIF leaves out.
void hatch(QImage& picture) {
    // A dashed outline, drawn one pixel in from the right and bottom so it stays inside, with the
    // whole picture filled by a cross pattern. The GIF layer then covers the part it keeps, so
    // only the left-out part stays hatched.
    QPainter p(&picture);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
    p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
}

} // namespace

TFrmPreveiw::TFrmPreveiw(const BgraImage& frame, const TPreviewWindowSetup& setup, QWidget* owner)
    // A tool window of the main window: above it, never above the dialogs
    // and messages the main window opens.
    : QWidget(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      FFrame(frame), onRefresh_(setup.onRefresh), watermarkMoved_(setup.watermarkMoved) {
    setObjectName("FrmPreveiw");
    // Closing destroys the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet("QWidget#FrmPreveiw { background: rgb(224, 232, 241); }"
                  "QLabel { color: rgb(19, 119, 189); }");
    resize(600, 460);

    RzPanel2 = new QFrame(this);
    RzPanel2->setObjectName("RzPanel2");
    ImageEnView1 = new LayerView(RzPanel2, "ImageEnView1");
    auto* panelLayout = new QVBoxLayout(RzPanel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ImageEnView1);

    LabelInfoVideo = new QLabel("N/A", this);
    LabelInfoVideo->setObjectName("LabelInfoVideo");
    LabelInfoGif = new QLabel("N/A", this);
    LabelInfoGif->setObjectName("LabelInfoGif");
    // Hidden: they carry the words of the two lines for the language packs.
    LabelSizeVideo = new QLabel("Size:", this);
    LabelSizeVideo->setObjectName("LabelSizeVideo");
    LabelSizeGif = new QLabel("Size:", this);
    LabelSizeGif->setObjectName("LabelSizeGif");
    LabelColorGif = new QLabel("Color:", this);
    LabelColorGif->setObjectName("LabelColorGif");
    for (QLabel* hidden : {LabelSizeVideo, LabelSizeGif, LabelColorGif}) {
        hidden->hide();
    }
    BtnRefresh = new QPushButton("Refresh", this);
    BtnRefresh->setObjectName("BtnRefresh");
    BtnOk = new QPushButton("Close", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);

    TGifResultSetup result = setup.result;
    // The result panel hands each played frame here. A null image means playback stopped, and the
    // main window then renders the prepared frame again.
    result.showFrame = [this](const QImage& played) {
        if (played.isNull()) {
            // The GIF stopped: the prepared frame again.
            if (onRefresh_) {
                onRefresh_();
            }
            return;
        }
        ImageEnView1->SetLayerPicture(1, played);
        ImageEnView1->SetLayerDisplaySize(1, played.size());
    };
    PanelResult = new TGifResultPanel(this, std::move(result));

    auto* lines = new QVBoxLayout;
    lines->addWidget(LabelInfoVideo);
    lines->addWidget(LabelInfoGif);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(lines, 1);
    bottom->addWidget(BtnRefresh);
    bottom->addWidget(BtnOk);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(RzPanel2, 1);
    layout->addLayout(bottom);
    layout->addWidget(PanelResult);

    connect(BtnRefresh, &QPushButton::clicked, this, [this] {
        if (onRefresh_) {
            onRefresh_();
        }
    });
    connect(BtnOk, &QPushButton::clicked, this, &QWidget::close);

    // The watermark is dragged on the GIF.
    ImageEnView1->viewport()->installEventFilter(this);
    setWindowTitle(setup.caption);
    besideOf_ = setup.besideOf;
    // Placed now, while the window may not be framed yet; showEvent places it again once shown.
    placeBeside();
    ApplyWindowLanguage(this, setup.packFile, setup.language);
    PanelResult->WordsChanged();
}

QImage FirstGifFrame(const BgraImage& picture, const TGifJob& job) {
    const std::vector<std::uint8_t> bytes = PreviewFrameGif(picture, job);
    // No bytes give a null image, which leaves layer 1 empty.
    return bytes.empty() ? QImage()
                         : QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "GIF");
}

void TFrmPreveiw::placeBeside() {
    if (besideOf_.isNull()) {
        return;
    }
    constexpr int kGap = 6;
    const QRect frame = frameGeometry();
    // The window is moved by the gap between the wanted frame corner and its current frame corner,
    // so the window frame lands beside besideOf_ with a 6-pixel gap.
    const QRect place = ScreenPlace::Beside(besideOf_, frame.size(),
                                            ScreenPlace::AvailableAt(besideOf_.center()), kGap);
    move(pos() + (place.topLeft() - frame.topLeft()));
}

void TFrmPreveiw::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only for a show the program asks for, not for one the window system makes, such as restoring
    // from minimised.
    if (!event->spontaneous()) {
        // Framed now (where the window manager frames it at once; else the
        // frame goes whole on the screen once it has come).
        placeBeside();
        // Cleared so that a later show does not move the window back.
        besideOf_ = {};
        // After 300 ms the frame is known, and the window is pushed wholly onto the screen.
        QTimer::singleShot(300, this, [this] { ScreenPlace::KeepWhole(this, parentWidget()); });
    }
}

QPoint TFrmPreveiw::gifPixelAt(QPoint viewport) const {
    // Without a GIF layer there is no GIF pixel, and (0,0) is returned.
    if (ImageEnView1->LayerCount() < 2) {
        return {};
    }
    const QPointF scene = ImageEnView1->mapToScene(viewport);
    const QPointF inLayer = scene - QPointF(ImageEnView1->LayerPosition(1));
    const QSize shown = ImageEnView1->LayerDisplaySize(1);
    const QSize pixels = ImageEnView1->LayerPicture(1).size();
    // Display size to picture size: a GIF 400 pixels wide shown 200 wide gives sx = 2, so a point
    // 50 scene units into the layer is GIF pixel 100.
    const double sx = shown.width() > 0 ? double(pixels.width()) / shown.width() : 1;
    const double sy = shown.height() > 0 ? double(pixels.height()) / shown.height() : 1;
    return {static_cast<int>(std::floor(inLayer.x() * sx)),
            static_cast<int>(std::floor(inLayer.y() * sy))};
}

QRect TFrmPreveiw::watermarkRect() const {
    // With no watermark in the last job shown, the empty rectangle contains no point, so no drag
    // can start.
    if (!shownJob_.HasWatermark()) {
        return {};
    }
    return {shownJob_.FWMPosX, shownJob_.FWMPosY, shownJob_.watermark->width,
            shownJob_.watermark->height};
}

bool TFrmPreveiw::eventFilter(QObject* watched, QEvent* event) {
    // Without a watermarkMoved_ callback the viewport behaves as usual.
    if (watched != ImageEnView1->viewport() || !watermarkMoved_) {
        return QWidget::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = gifPixelAt(mouse->position().toPoint());
    // A left press inside the watermark starts a drag and records where the press was and where
    // the watermark stood.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        watermarkRect().contains(at)) {
        wmPress_ = at;
        wmStart_ = watermarkRect().topLeft();
        ImageEnView1->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (type == QEvent::MouseMove && wmPress_) {
        // The new place is the start place plus the movement in GIF pixels. For example, start
        // (10,20), press at (15,25) and pointer now at (30,25) give (25,20). It is reported only
        // when it differs from the place in the job shown.
        const QPoint place = wmStart_ + (at - *wmPress_);
        if (place != watermarkRect().topLeft()) {
            watermarkMoved_(place.x(), place.y());
        }
        // Moves and the release during a drag are consumed, so the view does not scroll or select.
        return true;
    }
    if (type == QEvent::MouseButtonRelease && wmPress_) {
        wmPress_.reset();
        ImageEnView1->viewport()->setCursor(Qt::OpenHandCursor);
        return true;
    }
    if (type == QEvent::MouseMove) {
        // An open hand over the watermark says it can be taken.
        if (watermarkRect().contains(at)) {
            ImageEnView1->viewport()->setCursor(Qt::OpenHandCursor);
        } else {
            ImageEnView1->viewport()->unsetCursor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmPreveiw::Render(const TGifJob& job) {
    // The job is stored before the frame check, so watermarkRect follows the options even with no
    // frame on show.
    shownJob_ = job;
    const TSizeOptions& s = job.size;
    if (FFrame.width <= 0 || FFrame.height <= 0) {
        return; // no frame on show yet
    }
    // Layer 0: the scaled frame, faint, hatched where the GIF leaves it out.
    QImage scaled = ToQImage(FFrame).scaled(ResizedSide(FFrame.width, s.scale),
                                            ResizedSide(FFrame.height, s.scale),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPoint gifPlace(0, 0);
    // A stretched GIF covers the whole scaled frame at (0,0), so nothing is hatched; otherwise the
    // GIF sits at the cut-out's x and y.
    if (!s.stretch) {
        hatch(scaled);
        gifPlace = QPoint(s.x, s.y);
    }
    ImageEnView1->SetLayerPicture(0, scaled);
    ImageEnView1->SetLayerTransparency(0, kFaintFrame);

    PanelResult->OptionsChanged();
    // Layer 1: the GIF frame, made as the conversion makes it (while the
    // whole GIF plays, its frames instead).
    if (!PanelResult->Playing()) {
        const QImage gif = FirstGifFrame(FFrame, job);
        ImageEnView1->SetLayerPicture(1, gif);
        // Shown at the GIF size the options give, whatever size the decoded picture has;
        // gifPixelAt uses that ratio.
        ImageEnView1->SetLayerDisplaySize(1, QSize(s.width, s.height));
    }
    ImageEnView1->SetLayerPosition(1, gifPlace);

    const auto number = [](int n) { return QString::number(n); };
    LabelInfoGif->setText(LabelSizeGif->text() + ": " + number(s.width) + "x" + number(s.height) +
                          "   " + LabelColorGif->text() + ": " + number(job.colors));
    // The video line gives the scaled frame's real size with the scale percentage, for example
    // Size(50%): 640x360.
    LabelInfoVideo->setText(LabelSizeVideo->text() + "(" + number(s.scale) +
                            "%): " + number(scaled.width()) + "x" + number(scaled.height()));
}

} // namespace lumaroll
