// Typed times: a click on the start or end box turns it into a field that
// takes a time (SS, MM:SS, HH:MM:SS.fff, as the command line does); Enter
// goes there and sets the mark, Escape or leaving the field gives up, bad
// text is refused with a hint and kept for mending.
#include "app/main/FrmLumaroll.h"
#include "video/MediaTime.h"
#include "widgets/Panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <algorithm>

namespace lumaroll {

void TFrmLumaroll::EditMarkTime(bool start) {
    if (Busy() || !player_.IsOpen() || !PanelCut->isEnabled()) {
        return;
    }
    StopPlayback();
    delete timeEdit_.data();
    QLabel* box = start ? LabelStart : LabelEnd;
    timeEdit_ = new QLineEdit(PanelCut);
    timeEdit_->setObjectName(start ? "EditStartTime" : "EditEndTime");
    timeEdit_->setGeometry(box->geometry());
    timeEdit_->setAlignment(Qt::AlignCenter);
    const bool marked = start ? FClip.HasStart() : FClip.HasEnd();
    timeEdit_->setText(QString::fromStdString(
        FormatMediaTime(marked ? (start ? FClip.Start() : FClip.End()) : FCurrentTime)));
    timeEdit_->setToolTip(messages_["MS_TimeHint"]);
    timeEdit_->selectAll();
    timeEdit_->installEventFilter(this);
    connect(timeEdit_, &QLineEdit::returnPressed, this,
            [this, start] { MarkTypedTime(start, timeEdit_->text()); });
    timeEdit_->show();
    timeEdit_->setFocus();
}

bool TFrmLumaroll::MarkTypedTime(bool start, const QString& text) {
    const std::optional<std::int64_t> typed = ParseMediaTime(text.trimmed().toStdString());
    if (!typed) {
        if (timeEdit_) {
            timeEdit_->setStyleSheet("QLineEdit { border: 1px solid rgb(200, 40, 40); }");
            QToolTip::showText(timeEdit_->mapToGlobal(QPoint(0, timeEdit_->height())),
                               messages_["MS_TimeHint"], timeEdit_);
        }
        return false;
    }
    closeTimeEdit();
    // Past the end means the last picture, as a mark set there would be.
    const std::int64_t target =
        std::clamp<std::int64_t>(*typed, 0, std::max<std::int64_t>(FDuration, 0));
    player_.Seek(target, TPlayerController::SeekKind::Exact);
    ShowCurrentFrame();
    if (start) {
        BtnSetStartClick();
    } else {
        BtnSetEndClick();
    }
    return true;
}

void TFrmLumaroll::closeTimeEdit() {
    if (timeEdit_) {
        timeEdit_->removeEventFilter(this);
        timeEdit_->hide();
        timeEdit_->deleteLater();
        timeEdit_.clear();
        FocusTrackBar();
    }
}

bool TFrmLumaroll::timeEditEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeTimeEdit();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        closeTimeEdit();
    }
    return false;
}

} // namespace lumaroll
