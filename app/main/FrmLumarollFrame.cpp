// The borderless frame: the see-through skin with the halo in the window's
// own margin, moving and resizing by the title strip and the edges, the
// controls following the window's size, and the window's place on the
// screens from one run to the next.
#include "app/frame/Anchors.h"
#include "app/frame/Desktop.h"
#include "app/frame/FormShadow.h"
#include "app/frame/FrameDrag.h"
#include "app/frame/ScreenPlace.h"
#include "app/frame/Skin.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/IniFile.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"
#include "widgets/TrackBar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>

namespace lumaroll {

namespace {

// Width in pixels of the band along the visible window's border where a press starts a resize
// instead of a move or a click; TFrameDrag::EdgesAt measures it from the body's edges.
constexpr int kEdgeGrip = 6;
// Shown where the shape's edge falls between device pixels of a scaled
// window that cannot be see-through: the skin's own outline colour.
const QColor kOutline(6, 32, 58);
// The halo: black, at most 60 % strong right at the window's edge.
const QColor kHaloColor(0, 0, 0, 160);
// The largest width or height taken from the settings. readWindowPlace also uses four times this
// (65536) as the bound of a believable stored position.
constexpr int kLargestSide = 16384;

// Corners that share a diagonal share a cursor: left+top and right+bottom give SizeFDiag,
// right+top and left+bottom give SizeBDiag. A lone left or right edge gives the horizontal cursor,
// and a lone top or bottom edge the vertical one.
Qt::CursorShape resizeCursor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) {
        return Qt::SizeFDiagCursor;
    }
    if ((right && top) || (left && bottom)) {
        return Qt::SizeBDiagCursor;
    }
    return left || right ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

// Must run before the controls are built on FormBody. It sets margin_, which every later geometry
// uses, and creates drag_ and anchors_, which frameMouseEvent and resizeEvent dereference.
// composited_ starts equal to translucent_, and only checkCompositor changes it afterwards.
void TFrmLumaroll::setUpFrame() {
    translucent_ = Desktop::WindowsCanBeTranslucent();
    composited_ = translucent_;
    margin_ = translucent_ ? TFormShadow::kMargin : 0;
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    shadow_ = std::make_unique<TFormShadow>();
    shadow_->ApplyShadowColor(kHaloColor);
    drag_ = std::make_unique<TFrameDrag>(this);
    anchors_ = std::make_unique<TAnchors>();
    FormBody = new QWidget(this);
    FormBody->setObjectName("FormBody");
    // The body sits inside the margin at the default size, and the window is that size plus the
    // margin on both sides, e.g. 479 + 2 * margin_ wide.
    FormBody->setGeometry(margin_, margin_, kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth + 2 * margin_, kClientHeight + 2 * margin_);
    resize(minimumSize());
    // The compositor is polled every two seconds, and only on X11 (the xcb platform) with a
    // see-through window.
    if (translucent_ && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A compositing manager can stop and start again while we run.
        compositorCheck_.setInterval(2000);
        connect(&compositorCheck_, &QTimer::timeout, this, &TFrmLumaroll::checkCompositor);
        compositorCheck_.start();
    }
}

QRect TFrmLumaroll::VisibleGeometry() const {
    // From the window's geometry: the body follows it only once shown.
    return geometry().adjusted(margin_, margin_, -margin_, -margin_);
}

void TFrmLumaroll::ApplySkin() {
    // The skin is loaded from the resources once per process and reused on every resize.
    static const QImage skin(":/skin.png");
    const QSize size = FormBody->size();
    const QRegion shape = SkinShape(size.width(), size.height());
    ImageBk->setGeometry(0, 0, size.width(), size.height());
    ImageBk->setPixmap(QPixmap::fromImage(
        SeeThroughSkin(lumaroll::ApplySkin(skin, size.width(), size.height()), shape)));
    shadow_->SetOwnerShape(shape, size);
    applyFrameMode();
}

// The shape is in body coordinates, so it is moved by margin_ into window coordinates. When the
// window is see-through and the desktop composites, transparency hides the outside and the input
// shape only limits the mouse. Otherwise a mask clips the window. A mask is cleared only when one
// is set, e.g. after the compositor has come back.
void TFrmLumaroll::applyFrameMode() {
    const QRegion shape =
        SkinShape(FormBody->width(), FormBody->height()).translated(margin_, margin_);
    if (translucent_ && composited_) {
        if (!mask().isEmpty()) {
            clearMask();
        }
        Desktop::SetInputShape(this, shape);
    } else {
        setMask(shape);
    }
    update();
}

// applyFrameMode runs only when the state changes, so polling does not reshape or repaint on every
// tick.
void TFrmLumaroll::checkCompositor() {
    const bool now = Desktop::WindowsCanBeTranslucent();
    if (now != composited_) {
        composited_ = now;
        applyFrameMode();
    }
}

// Without translucency, the whole window (clipped to the shape) is filled with the outline colour.
// It shows only where the shape's edge falls between device pixels. When the window is see-through
// but nothing composites, nothing is painted here.
void TFrmLumaroll::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!translucent_) {
        p.fillRect(rect(), kOutline);
    } else if (composited_ && shadow_) {
        shadow_->Paint(p);
    }
}

void TFrmLumaroll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes can arrive while the window is still being built, before the body and the background
    // label exist.
    if (FormBody == nullptr || ImageBk == nullptr) {
        return;
    }
    FormBody->setGeometry(rect().adjusted(margin_, margin_, -margin_, -margin_));
    // The anchors get the growth over the default size, e.g. a body of 579×700 gives 100×40.
    anchors_->Apply(FormBody->size() - QSize(kClientWidth, kClientHeight));
    layOutStartHints();
    ApplySkin();
    // The held picture is painted again, scaled to the new view, only when there is one and the
    // view is shown.
    if (!FFrameBitmap.pixels.empty() && PanelViewBk->isVisible()) {
        PaintFrameToView(FFrameBitmap);
    }
}

// Records how each listed control follows the window's growth. The widget pointers are stored, so
// this must run after the controls are built.
void TFrmLumaroll::anchorControls() {
    using A = TAnchors;
    const std::pair<QWidget*, A::Follow> table[] = {
        {LabelFormTop, A::kWide},           {BtnSysMinSize, A::kRight},
        {BtnSysClose, A::kRight},           {BtnHelp, A::kRight},
        {PanelVideo, A::kWideAndTall},      {LabelVideoSize, A::kWide},
        {PanelViewBk, A::kWideAndTall},     {PanelPlayBk, A::kWideAndTall},
        {ImagePlay, A::kWideAndTall},       {ImageViewBk, A::kCentre},
        {PanelState, A::kCentre},           {LabelPTS, A::kBottom},
        {TrackBarPlay, A::kWideAtBottom},   {BtnPlay, A::kBottomRight},
        {BtnPrvKeyFrame, A::kBottomRight},  {BtnNextFrame, A::kBottomRight},
        {BtnNextKeyFrame, A::kBottomRight}, {PanelCut, A::kBottomCentre},
        {PanelGif, A::kBottomCentre},
    };
    for (const auto& [widget, follow] : table) {
        anchors_->Add(widget, follow);
    }
}

// Returns true when the event was used here. A left press on an edge starts a resize. On the title
// it only records the point, because a click or a drag is decided later. On LabelFormTop it starts
// a move. A release ends any drag. Edges are never looked up on the title.
bool TFrmLumaroll::frameMouseEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    // A move during a running drag or resize is consumed before anything else.
    if (type == QEvent::MouseMove && drag_->MouseMoved(global)) {
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        const bool dragged = drag_->MouseReleased();
        if (watched == LabelTitle && titlePress_) {
            // A click on the title that did not move the window.
            titlePress_.reset();
            LabelTitleClick();
            return true;
        }
        return dragged;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::Edges edges =
        watched == LabelTitle
            ? Qt::Edges()
            : TFrameDrag::EdgesAt(widget->mapTo(FormBody, mouse->position().toPoint()),
                                  FormBody->size(), kEdgeGrip);
    // Hovering with no button held only sets the cursor; the title keeps its own cursor.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges != Qt::Edges()) {
            widget->setCursor(resizeCursor(edges));
        } else if (watched != LabelTitle) {
            widget->unsetCursor();
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        if (edges != Qt::Edges()) {
            drag_->StartResize(edges, global);
        } else if (watched == LabelTitle) {
            titlePress_ = global;
        } else if (watched == LabelFormTop) {
            drag_->StartMove(global);
        } else {
            return false;
        }
        return true;
    }
    // Moved with the button held on the title: a drag, not a click.
    if (watched == LabelTitle && titlePress_ && (mouse->buttons() & Qt::LeftButton) &&
        (global - *titlePress_).manhattanLength() >= QApplication::startDragDistance()) {
        drag_->StartMove(*titlePress_);
        titlePress_.reset();
        drag_->MouseMoved(global);
        return true;
    }
    return false;
}

// Width and height default to 0, so missing keys clamp up to the default size: a Width of 300
// becomes 479, and 20000 becomes 16384. Left and Top default to INT_MIN, which fails the range
// test, so no place is stored and placeAtStart falls back.
void TFrmLumaroll::readWindowPlace(const IniFile& ini) {
    const int width = ini.ReadInteger("WINDOW", "Width", 0);
    const int height = ini.ReadInteger("WINDOW", "Height", 0);
    const int left = ini.ReadInteger("WINDOW", "Left", INT_MIN);
    const int top = ini.ReadInteger("WINDOW", "Top", INT_MIN);
    storedSize_ = QSize(std::clamp(width, kClientWidth, kLargestSide),
                        std::clamp(height, kClientHeight, kLargestSide));
    storedPlace_.reset();
    if (left > -kLargestSide * 4 && left < kLargestSide * 4 && top > -kLargestSide * 4 &&
        top < kLargestSide * 4) {
        storedPlace_ = QRect(QPoint(left, top), storedSize_);
    }
}

// Only the visible window is written, without the margins, so readWindowPlace gets the body's size
// back.
void TFrmLumaroll::writeWindowPlace(IniFile& ini) const {
    const QRect visible = VisibleGeometry();
    ini.SetString("WINDOW", "Width", std::to_string(visible.width()));
    ini.SetString("WINDOW", "Height", std::to_string(visible.height()));
    // Where the desktop places windows itself, the place we see is not the
    // window's: the one stored stays.
    if (Desktop::WindowsCanBePlaced()) {
        ini.SetString("WINDOW", "Left", std::to_string(visible.left()));
        ini.SetString("WINDOW", "Top", std::to_string(visible.top()));
    }
}

// The screens' available areas are passed in. StartPlace returns the visible rectangle, which is
// grown by the margin on each side to give the window's geometry.
void TFrmLumaroll::placeAtStart() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect primaryArea = primary != nullptr ? primary->availableGeometry() : QRect();
    const QRect place = ScreenPlace::StartPlace(
        storedPlace_, storedSize_, QSize(kClientWidth, kClientHeight), screens, primaryArea);
    setGeometry(place.adjusted(-margin_, -margin_, margin_, margin_));
}

} // namespace lumaroll
