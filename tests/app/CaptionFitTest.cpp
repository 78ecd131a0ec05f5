// Every caption fits its control, in English, German and Chinese: the main
// window (with its progress panel), the preview, the watermark dialog, the
// text editor and the message boxes. Measured by the controls' own fonts.
// No window shows the skin's key colour either.
#include "FakeDialogs.h"
#include "app/dialogs/FrmPreveiw.h"
#include "app/dialogs/FrmTextWatermark.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/dialogs/UserDialogs.h"
#include "app/main/FrmLumaroll.h"
#include "support/FfmpegTools.h"
#include "support/Process.h"
#include "widgets/Panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>
#include <memory>

using namespace lumaroll;

namespace {

int textWidth(const QWidget* w, QString text) {
    text.remove(QRegularExpression("&(?!&)"));
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    }
    return widest;
}

// The captions of window's controls that do not fit, as "name: text".
QStringList clipped(QWidget* window) {
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) && w != window) {
            continue;
        }
        const QString name =
            w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull() || Qt::mightBeRichText(text)) {
                continue;
            }
            const int room =
                label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height()) {
                    found << name + ": " + text + " (taller than its label)";
                }
            } else if (textWidth(label, text) > room) {
                found << QString("%1: %2 (%3 > %4)")
                             .arg(name, text)
                             .arg(textWidth(label, text))
                             .arg(room);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The button's own measure: text, icon, indicator, padding, frame.
            const int need = button->sizeHint().width();
            if (!button->text().isEmpty() && need > button->width()) {
                found << QString("%1: %2 (%3 > %4)")
                             .arg(name, button->text())
                             .arg(need)
                             .arg(button->width());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A font list holds the system's font names, not our captions:
            // only the chosen one is checked.
            const bool fonts = qobject_cast<QFontComboBox*>(combo) != nullptr;
            for (int i = fonts ? combo->currentIndex() : 0;
                 i < (fonts ? combo->currentIndex() + 1 : combo->count()); ++i) {
                const int need = textWidth(combo, combo->itemText(i)) + 24; // frame and arrow
                if (need > combo->width()) {
                    found << QString("%1: %2 (%3 > %4)")
                                 .arg(name, combo->itemText(i))
                                 .arg(need)
                                 .arg(combo->width());
                }
            }
        }
    }
    return found;
}

// Where the window, as drawn, shows the skin's magenta key colour.
QStringList keyColoured(QWidget* window) {
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == 0xFFFF00FFu) {
                return {QString("%1: key colour at %2,%3").arg(window->objectName()).arg(x).arg(y)};
            }
        }
    }
    return {};
}

} // namespace

class CaptionFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir_;
    QString video_;

private slots:
    void initTestCase() {
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        dir_ = std::make_unique<test::TempDir>();
        video_ = QString::fromStdString(dir_->file("clip.mp4"));
        test::makeTestClip(video_.toStdString(), "640x360", 25, 1);
        const QString languages = QString::fromStdString(dir_->file("Languages"));
        QDir().mkpath(languages);
        for (const QString& file : QDir(LUMAROLL_LANGUAGES).entryList(QDir::Files)) {
            QFile::copy(QString(LUMAROLL_LANGUAGES) + "/" + file, languages + "/" + file);
        }
    }

    void everyCaptionFits_data() {
        QTest::addColumn<QString>("language");
        for (const char* language : {"English", "German", "Chinese"}) {
            QTest::newRow(language) << QString(language);
        }
    }

    void everyCaptionFits() {
        QFETCH(QString, language);
        auto owned = std::make_unique<test::FakeDialogs>();
        test::FakeDialogs& dialogs = *owned;
        TFrmLumaroll f(std::move(owned), TAppPaths::ForFolder(QString::fromStdString(dir_->path())),
                       [] { return QString("English"); });
        f.SwitchLanguage(language);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // (The key colour is looked for before a video shows: the test
        // video's colour bars hold it.)
        QStringList bad = clipped(&f) << keyColoured(&f);
        f.LoadVideo(video_);
        QVERIFY(f.Player().IsOpen());
        f.BtnSetStartClick();
        f.BtnNextFrameClick();
        f.BtnSetEndClick();
        bad << clipped(&f);
        // The progress panel, as a save shows it.
        f.PanelState->show();
        bad << clipped(f.PanelState);
        f.PanelState->hide();

        f.BtnPreviewClick();
        QVERIFY(f.Preview() != nullptr);
        bad << clipped(f.Preview());
        f.ClosePreview();

        dialogs.onModal = [&bad](QDialog& dialog) {
            dialog.show();
            bad << clipped(&dialog);
            if (qobject_cast<TFrmTextWatermark*>(&dialog) != nullptr) {
                bad << keyColoured(&dialog); // the others show the video
            }
            if (auto* watermark = qobject_cast<TFrmWaterMark*>(&dialog)) {
                watermark->BtnText->click();
            }
            return int(QDialog::Rejected);
        };
        f.BtnWMClick();

        // The message boxes as the window words them.
        for (const auto& [caption, text] :
             {std::pair{f.Messages()["MS_Info"], f.Messages()["MS_InfoCancel"]},
              std::pair{f.Messages()["MS_Error"], f.Messages()["MS_InfoSetClip"]}}) {
            auto box = TQtDialogs::MakeMessageBox(&f, QMessageBox::Question, caption, text,
                                                  QMessageBox::Yes | QMessageBox::No);
            box->show();
            bad << clipped(box.get());
            // Qt's own buttons speak the language too, where Qt's
            // translations are installed.
            if (language == "German" &&
                QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                              "/qtbase_de.qm")) {
                QCOMPARE(box->button(QMessageBox::No)->text().remove('&'), QString("Nein"));
            }
        }
        QVERIFY2(bad.isEmpty(), qPrintable(language + ":\n" + bad.join('\n')));
    }
};

QTEST_MAIN(CaptionFitTest)
#include "CaptionFitTest.moc"
