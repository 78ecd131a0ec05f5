// The text watermark editor: a first workspace of the frame's size, texts
// rendered into colour and alpha, the background's colour and transparency,
// the workspace kept between runs, keys on several objects, the toolbar,
// Cancel, and workspace files that cannot be used.
#include "FakeDialogs.h"
#include "app/dialogs/FrmTextWatermark.h"
#include "app/dialogs/FrmWaterMark.h"
#include "app/dialogs/Pictures.h"
#include "convert/run/ConversionDriver.h"
#include "support/GiflibDecoder.h"
#include "support/SyntheticFrameSource.h"
#include "widgets/LayerView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <sys/resource.h>

using namespace lumaroll;

namespace {

// findData gives the index of the item whose data equals the colour, or -1 when no item holds it.
int colourIndex(const QComboBox* box, const QColor& color) {
    return box->findData(color);
}

} // namespace

// All slots share one QTemporaryDir, so the workspace file persists from run to run within a slot;
// init removes it before each slot.
class TextWatermarkTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // The same path is passed to every editor run, so a workspace saved by one run is what the
    // next run loads.
    QString workspace() const { return dir_.path() + "/Temp/w.tmp"; }

    // Runs the editor for a frame of width x height, the test playing the user.
    bool run(int width, int height, QImage& picture,
             const std::function<int(TFrmTextWatermark&)>& user) {
        // The fake dialogs pass the dialog to onModal instead of running it; the lambda plays the
        // user and returns the result code the dialog would have ended with.
        test::FakeDialogs dialogs;
        dialogs.onModal = [&user](QDialog& dialog) {
            return user(static_cast<TFrmTextWatermark&>(dialog));
        };
        // The result is whatever the editor reports, and a produced picture lands in picture; the
        // cast in onModal is done without a check because only the editor is shown here.
        return RunTextWatermarkEditor(nullptr, dialogs, "Text watermark", width, height, picture,
                                      workspace(), {}, "English");
    }

private slots:
    // Each slot starts with no saved workspace.
    void init() { QFile::remove(workspace()); }

    // First, while the process is small: what one text can cost is bounded
    // whatever the workspace file asks (peak memory measured around it).
    void hostileTextsStayWithinBounds() {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps up to 256 MiB of freed memory in quarantine.
        constexpr long kBoundMiB = 300 + 256;
#else
        // 300 MiB is the allowed growth of peak memory for one case.
        constexpr long kBoundMiB = 300;
#endif
        struct Case {
            const char* name;
            QString text;
            int size;
            double side;
            int rotation;
            int count;
        };
        // Each case writes its texts into the workspace file: long lines, a rotated copy, one long
        // word at a large size, many words, many texts, and every limit at once.
        const Case cases[] = {
            {"100000 W, 26 pt, 5000 x 5000", QString(100000, 'W'), 26, 5000, 0, 1},
            {"the same turned", QString(100000, 'W'), 26, 5000, -900, 1},
            {"a long word at 500 pt", QString(100000, 'x'), 500, 10, 0, 1},
            {"Hello world x 2000, 200 x 50", QString("Hello world ").repeated(2000), 26, 200, 0, 1},
            {"1000 texts at 200 pt", QString("Hello"), 200, 400, 0, 1000},
            // Every text at every limit: what is drawn is bounded in all
            // (it took a quarter of an hour).
            {"1000 texts at every limit", QString(2000, 'W'), 500, 5000, 450, 1000},
        };
        for (const Case& c : cases) {
            QJsonArray texts;
            for (int i = 0; i < c.count; ++i) {
                // The texts are laid out 40 to a row, 10 pixels apart: for i = 85 that gives left
                // 50 and top 20.
                texts.append(QJsonObject{{"left", i % 40 * 10},
                                         {"top", i / 40 * 10},
                                         {"width", c.side},
                                         {"height", c.side},
                                         {"text", c.text},
                                         {"font", "DejaVu Sans"},
                                         {"size", c.size},
                                         {"color", "#ff0000"},
                                         {"rotation", c.rotation},
                                         {"shadow", true}});
            }
            // Version 1 with a 500x500 white background at transparency 0, so only the texts carry
            // the cost.
            const QJsonObject root{{"version", 1},
                                   {"background", QJsonObject{{"width", 500},
                                                              {"height", 500},
                                                              {"color", "#ffffff"},
                                                              {"transparency", 0}}},
                                   {"texts", texts}};
            QDir().mkpath(dir_.path() + "/Temp");
            QFile file(workspace());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(root).toJson());
            file.close();
            // ru_maxrss is the peak resident size in kilobytes, and a peak never falls, so the
            // growth of the peak across one run bounds what that run used.
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            QImage picture;
            QElapsedTimer clock;
            clock.start();
            QVERIFY2(run(500, 500, picture,
                         [](TFrmTextWatermark& e) {
                             // Showing and repainting makes the editor draw every text before Ok
                             // renders them, so both paths are measured.
                             e.show();
                             e.repaint();
                             e.BtnOk->click();
                             return e.result();
                         }),
                     c.name);
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
            qInfo("%s: %ld MiB more at the peak, %lld ms", c.name, grownMiB,
                  static_cast<long long>(clock.elapsed()));
            QVERIFY2(grownMiB < kBoundMiB, c.name);
            // Far above what it takes (well under a second), far below a hang.
            QVERIFY2(clock.elapsed() < 20000, c.name);
        }
    }

    void firstUseRendersRedTextOnTransparency() {
        QImage picture;
        const bool rendered = run(320, 240, picture, [](TFrmTextWatermark& e) {
            // The first workspace must take the frame's size, transparency 0 and a white
            // background; anything else rejects, and the run then reports failure.
            if (e.SpinEditWidth->value() != 320 || e.SpinEditHeight->value() != 240 ||
                e.SpinEditTran->value() != 0 || e.BackColor() != QColor(Qt::white)) {
                return int(QDialog::Rejected);
            }
            // Red at 28 points, and Add followed by PlaceText puts a new text at (20, 30).
            e.ColorComboBoxFont->setCurrentIndex(colourIndex(e.ColorComboBoxFont, Qt::red));
            e.SpinEditFontSize->setValue(28);
            e.BtnAdd->click();
            TextObject* text = e.PlaceText(QPointF(20, 30));
            text->setPlainText("ABC");
            e.BtnOk->click();
            return e.result();
        });
        QVERIFY(rendered);
        QCOMPARE(picture.size(), QSize(320, 240));
        int red = 0;
        // Everything outside the 120x60 box from (20, 30) must have alpha 0: transparency 0 means
        // the white background does not show at all.
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const QColor c = picture.pixelColor(x, y);
                const bool inText = x >= 20 && x < 140 && y >= 30 && y < 90;
                if (!inText) {
                    QCOMPARE(c.alpha(), 0);
                } else if (c.alpha() == 255 && c.red() == 255 && c.green() == 0 && c.blue() == 0) {
                    ++red;
                }
            }
        }
        // More than 100 fully opaque pure red pixels prove the letters were drawn in the chosen
        // colour.
        QVERIFY2(red > 100, qPrintable(QString::number(red)));
        // Ok saves the workspace for the next run.
        QVERIFY(QFile::exists(workspace()));

        // Next time: the same workspace, whatever the frame's size now.
        QImage again;
        // Run on a 640x480 frame: the saved 320-wide workspace, its one red "ABC" text and its
        // selection must come back; the run accepts only then.
        run(640, 480, again, [](TFrmTextWatermark& e) {
            if (e.SpinEditWidth->value() == 320 && e.Texts().size() == 1 &&
                e.Texts().first()->toPlainText() == "ABC" &&
                e.Texts().first()->TextStyle().color == QColor(Qt::red) &&
                e.SelectedTexts().size() == 1) {
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // The picture keeps the saved size, not the new frame's size.
        QCOMPARE(again.size(), QSize(320, 240));
    }

    void aHalfTransparentYellowBackground() {
        QImage picture;
        // The colour comes from the colour dialog.
        test::FakeDialogs dialogs;
        // The fake colour dialog answers yellow when the colour panel is clicked.
        dialogs.colorAnswer = Qt::yellow;
        dialogs.onModal = [](QDialog& dialog) {
            auto& e = static_cast<TFrmTextWatermark&>(dialog);
            e.PanelColor->click();
            e.SpinEditTran->setValue(128);
            // The dialog is accepted directly, without Ok, and a picture is still rendered.
            return int(QDialog::Accepted);
        };
        QVERIFY(RunTextWatermarkEditor(nullptr, dialogs, "T", 50, 40, picture, workspace(), {},
                                       "English"));
        QCOMPARE(picture.size(), QSize(50, 40));
        // The corners and the centre all carry the transparency value as alpha, 128, and yellow's
        // red without blue.
        for (const QPoint p : {QPoint(0, 0), QPoint(25, 20), QPoint(49, 39)}) {
            QCOMPARE(picture.pixelColor(p).alpha(), 128);
            QCOMPARE(picture.pixelColor(p).red(), 255);
            QCOMPARE(picture.pixelColor(p).blue(), 0);
        }
    }

    // The back colour and the transparency refill the workspace at its own
    // size, even where that is more than the size edits can show.
    void theBackColourKeepsAWideWorkspace() {
        QImage picture;
        test::FakeDialogs dialogs;
        dialogs.colorAnswer = Qt::yellow;
        dialogs.onModal = [](QDialog& dialog) {
            auto& e = static_cast<TFrmTextWatermark&>(dialog);
            e.PanelColor->click();
            e.SpinEditTran->setValue(100);
            return int(QDialog::Accepted);
        };
        QVERIFY(RunTextWatermarkEditor(nullptr, dialogs, "T", 640, 80, picture, workspace(), {},
                                       "English"));
        QCOMPARE(picture.size(), QSize(640, 80));
        // The far corner of the 640x80 workspace carries the colour and the alpha of 100 too, so
        // the refill covers the whole width.
        QCOMPARE(picture.pixelColor(639, 79).red(), 255);
        QCOMPARE(picture.pixelColor(639, 79).blue(), 0);
        QCOMPARE(picture.pixelColor(639, 79).alpha(), 100);
    }

    void keysMoveAndDeleteEverySelectedObject() {
        QImage picture;
        run(200, 100, picture, [](TFrmTextWatermark& e) {
            e.BtnAdd->click();
            TextObject* a = e.PlaceText(QPointF(10, 10));
            e.BtnAdd->click();
            TextObject* b = e.PlaceText(QPointF(50, 40));
            for (TextObject* t : {a, b}) {
                // Leaving text editing lets the keys reach the view and not the text, and both
                // texts are selected.
                t->EndEditing();
                t->setSelected(true);
            }
            for (int i = 0; i < 3; ++i) {
                // Each Right key moves every selected text one pixel, so three keys take (10,10)
                // to (13,10) and (50,40) to (53,40).
                QTest::keyClick(e.ImageEnVect1, Qt::Key_Right);
            }
            if (a->pos() != QPointF(13, 10) || b->pos() != QPointF(53, 40)) {
                return int(QDialog::Rejected);
            }
            QTest::keyClick(e.ImageEnVect1, Qt::Key_Delete);
            return e.Texts().isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Accepted with no texts left and a transparent background: no picture comes back and no
        // workspace is saved.
        QVERIFY(picture.isNull()); // no text and no transparency: nothing rendered
        QVERIFY(!QFile::exists(workspace()));
    }

    // B, I and U are toggles that show when they are on, and follow the
    // selected text.
    void boldItalicUnderlineShowTheirState() {
        QImage picture;
        bool shown = false;
        run(200, 100, picture, [&shown](TFrmTextWatermark& e) {
            e.show();
            // The button is grabbed before it is turned on, for the comparison below.
            const QImage off = e.BtnBold->grab().toImage();
            e.BtnBold->click();
            e.BtnAdd->click();
            TextObject* bold = e.PlaceText(QPointF(10, 10));
            bold->EndEditing();
            const QImage on = e.BtnBold->grab().toImage();
            // Clearing the selection first means turning Bold off only sets up the next text and
            // leaves the bold one as it is.
            e.ImageEnVect1->scene()->clearSelection();
            e.BtnBold->setChecked(false);
            e.BtnItalic->click();
            e.BtnAdd->click();
            TextObject* italic = e.PlaceText(QPointF(60, 40));
            italic->EndEditing();
            e.ImageEnVect1->scene()->clearSelection();
            bold->setSelected(true);
            const bool boldShown = e.BtnBold->isChecked() && !e.BtnItalic->isChecked();
            e.ImageEnVect1->scene()->clearSelection();
            italic->setSelected(true);
            const bool italicShown = !e.BtnBold->isChecked() && e.BtnItalic->isChecked();
            // The picture of an "on" button differs from an "off" one by more
            // than a shade: a good part of it changes.
            int changed = 0;
            for (int y = 0; y < on.height(); ++y) {
                for (int x = 0; x < on.width(); ++x) {
                    const QColor a = off.pixelColor(x, y);
                    const QColor b = on.pixelColor(x, y);
                    // A pixel counts as changed when its lightness differs by more than 60; more
                    // than a third of the button must change.
                    changed += std::abs(a.lightness() - b.lightness()) > 60 ? 1 : 0;
                }
            }
            shown = e.BtnBold->isCheckable() && e.BtnItalic->isCheckable() &&
                    e.BtnfsUnderline->isCheckable() && boldShown && italicShown &&
                    changed > on.width() * on.height() / 3;
            // Rejected, since only the flag is checked here.
            return int(QDialog::Rejected);
        });
        QVERIFY(shown);
    }

    void theToolbarFollowsTheSelectionAndKeepsRotation() {
        QImage picture;
        bool checked = false;
        run(200, 100, picture, [&checked](TFrmTextWatermark& e) {
            // The angle is set before Add, so the first text is created turned by 30.
            e.SpinEditAngle->setValue(30);
            e.BtnAdd->click();
            TextObject* rotated = e.PlaceText(QPointF(10, 10));
            rotated->EndEditing();
            // With nothing selected, the toolbar only sets up later objects.
            e.ImageEnVect1->scene()->clearSelection();
            e.CheckBoxShadow->setChecked(true);
            // Shadow and angle are changed with nothing selected, so they only apply to the second
            // text.
            e.SpinEditAngle->setValue(0);
            e.BtnAdd->click();
            TextObject* shadowed = e.PlaceText(QPointF(60, 40));
            shadowed->EndEditing();
            // Selecting the shadowed one ticks Shadow and shows its angle.
            e.ImageEnVect1->scene()->clearSelection();
            shadowed->setSelected(true);
            const bool shadowTicked = e.CheckBoxShadow->isChecked();
            e.ImageEnVect1->scene()->clearSelection();
            rotated->setSelected(true);
            const bool rotatedShown =
                e.SpinEditAngle->value() == 30 && !e.CheckBoxShadow->isChecked();
            // A new font size keeps the rotation.
            e.SpinEditFontSize->setValue(20);
            checked = shadowTicked && rotatedShown && rotated->TextStyle().size == 20 &&
                      rotated->TextStyle().rotation == 300 && shadowed->TextStyle().size != 20;
            return int(QDialog::Rejected);
        });
        QVERIFY(checked);
    }

    void theWatermarkDialogTakesTheRenderedText() {
        test::FakeDialogs dialogs;
        dialogs.onModal = [](QDialog& dialog) {
            // onModal serves both dialogs: qobject_cast picks out the editor, and anything else is
            // the watermark dialog.
            if (auto* editor = qobject_cast<TFrmTextWatermark*>(&dialog)) {
                editor->BtnAdd->click();
                editor->PlaceText(QPointF(4, 4))->setPlainText("Hi");
                editor->BtnOk->click();
                return editor->result();
            }
            auto& watermark = static_cast<TFrmWaterMark&>(dialog);
            // The Text button runs setup.textEditor, which brings the editor dialog through the
            // same onModal.
            watermark.BtnText->click();
            return watermark.HasWatermark() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        TWatermarkDialogSetup setup;
        setup.caption = "Watermark";
        // A custom 120x60 frame size, so the editor's first workspace takes that size.
        setup.size = {.scale = 100, .custom = true, .stretch = true, .width = 120, .height = 60};
        setup.textEditor = [&](QWidget* parent, const QString& caption, int width, int height,
                               QImage& picture) {
            return RunTextWatermarkEditor(parent, dialogs, caption, width, height, picture,
                                          workspace(), {}, "English");
        };
        // No starting watermark is passed, so the result comes only from the text editor.
        const auto choice = RunWatermarkDialog(nullptr, dialogs, TMessages(), setup, {});
        QVERIFY(choice);
        const RgbaImage& watermark = choice->picture;
        QCOMPARE(watermark.width, 120); // the editor's workspace took the frame's size
        QCOMPARE(watermark.height, 60);
    }

    void theTextReachesAConvertedGif() {
        QImage text;
        // Red bold "ABC" at 30 points on a 120x60 workspace, the size of the frames below.
        QVERIFY(run(120, 60, text, [](TFrmTextWatermark& e) {
            e.ColorComboBoxFont->setCurrentIndex(colourIndex(e.ColorComboBoxFont, Qt::red));
            e.SpinEditFontSize->setValue(30);
            e.BtnBold->setChecked(true);
            e.BtnAdd->click();
            e.PlaceText(QPointF(2, 2))->setPlainText("ABC");
            e.BtnOk->click();
            return e.result();
        }));
        const RgbaImage watermark = ToRgbaImage(text);
        test::SyntheticFrameSource source(test::SyntheticFrameSource::Regular(5, 40000), 120, 60);
        TGifJob params;
        params.size = {.scale = 100, .custom = true, .stretch = true, .width = 120, .height = 60};
        params.colors = 64;
        params.samplingStep = 1;
        // The job takes the rendered text as its watermark, at 64 colours and every frame sampled.
        params.FClipEnd = 160000;
        params.watermark = std::make_shared<const RgbaImage>(watermark);
        // A sink that never cancels, so the conversion runs to the end.
        struct : ProgressSink {
            bool Report(const TProgressReport&) override { return true; }
            bool Advance() override { return true; }
        } sink;
        QCOMPARE(ConvertClipToGif(source, params, (dir_.path() + "/text.gif").toStdString(), sink),
                 TConversionOutcome::Written);
        QFile file(dir_.path() + "/text.gif");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The GIF is decoded independently with giflib, and the first composed frame is what a
        // viewer would show.
        const test::GiflibResult gif = test::decodeWithGiflib({bytes.begin(), bytes.end()});
        QVERIFY(gif.ok);
        const std::vector<std::uint32_t> shown = test::composeFrames(gif).front();
        int letters = 0;
        int red = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 120; ++x) {
                const QColor c = text.pixelColor(x, y);
                if (c.alpha() == 255 && c.red() == 255 && c.green() == 0) {
                    ++letters;
                    const std::uint32_t p = shown[static_cast<std::size_t>(y) * 120 + x];
                    // In the composed pixel the test reads the low byte as red, the next as green
                    // and the one above as blue.
                    red += (p & 0xFF) > 230 && ((p >> 8) & 0xFF) < 25 && ((p >> 16) & 0xFF) < 25;
                }
            }
        }
        QVERIFY(letters > 100);
        // At least nine in ten letter pixels must stay red after palette reduction: with 200
        // letter pixels, 180 have to be red.
        QVERIFY2(red * 10 >= letters * 9, qPrintable(QString("%1 of %2").arg(red).arg(letters)));
    }

    void cancelAndUnusableWorkspaceFiles() {
        // A green 3x3 picture, so it can be seen whether Cancel touches it.
        QImage picture(3, 3, QImage::Format_RGBA8888);
        picture.fill(Qt::green);
        const QImage before = picture;
        QVERIFY(!run(100, 60, picture, [](TFrmTextWatermark& e) {
            e.BtnAdd->click();
            e.PlaceText(QPointF(5, 5))->setPlainText("x");
            e.BtnCancel->click();
            return e.result();
        }));
        QCOMPARE(picture, before);
        QVERIFY(!QFile::exists(workspace()));

        QDir().mkpath(dir_.path() + "/Temp");
        // Builds a minimal workspace with the given size and a red background.
        const auto workspaceOf = [](int width, int height) {
            return QByteArray("{\"version\": 1, \"background\": {\"width\": ") +
                   QByteArray::number(width) + ", \"height\": " + QByteArray::number(height) +
                   ", \"color\": \"#ff0000\"}}";
        };
        // 4096 bytes that are not text of any kind.
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i) {
            binary[i] = static_cast<char>(i * 37);
        }
        // Broken JSON, an unknown version, a negative size, sizes too large on both sides or on
        // one, a file cut at 40 bytes, binary bytes, 50 MiB of spaces and an empty file: each must
        // lead to a new workspace.
        for (const QByteArray& content :
             {QByteArray("{ not json"), QByteArray("{\"version\": 2, \"background\": {}}"),
              workspaceOf(-5, 9), workspaceOf(100000, 100000), workspaceOf(100000, 20),
              workspaceOf(320, 240).left(40), binary, QByteArray(50 * 1024 * 1024, ' '),
              QByteArray("")}) {
            QFile file(workspace());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
            int width = 0;
            run(90, 70, picture, [&width](TFrmTextWatermark& e) {
                // Both sizes are packed into one number: 90x70 gives 90070.
                width = e.SpinEditWidth->value() * 1000 + e.SpinEditHeight->value();
                return int(QDialog::Rejected);
            });
            QCOMPARE(width, 90 * 1000 + 70); // a new workspace of the frame's size
        }

        // Thousands of objects, and a font that is not installed: it opens.
        QByteArray many = "{\"version\": 1, \"background\": {\"width\": 200, \"height\": 100, "
                          "\"color\": \"#ffffff\", \"transparency\": 0}, \"texts\": [";
        // 5000 texts, each naming a font that is not installed.
        for (int i = 0; i < 5000; ++i) {
            many += QByteArray(i > 0 ? "," : "") +
                    "{\"left\": 1, \"top\": 2, \"width\": 50, \"height\": 20, \"text\": \"t\", "
                    "\"font\": \"No Such Font Family\", \"size\": 9, \"color\": \"#000000\"}";
        }
        many += "]}";
        QFile file(workspace());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(many);
        file.close();
        int texts = 0;
        run(90, 70, picture, [&texts](TFrmTextWatermark& e) {
            texts = static_cast<int>(e.Texts().size());
            return int(QDialog::Rejected);
        });
        // Only 1000 of the 5000 texts are loaded.
        QCOMPARE(texts, 1000);
    }

    // A new text watermark starts on the frame, not where an earlier,
    // smaller one was.
    void aNewTextStartsOnTheFrame() {
        test::FakeDialogs dialogs;
        QPoint place;
        dialogs.onModal = [&](QDialog& dialog) {
            if (auto* editor = qobject_cast<TFrmTextWatermark*>(&dialog)) {
                editor->BtnAdd->click();
                editor->PlaceText(QPointF(4, 4))->setPlainText("Mine");
                editor->BtnOk->click();
                return editor->result();
            }
            auto& watermark = static_cast<TFrmWaterMark&>(dialog);
            watermark.BtnText->click();
            place = {watermark.SpinWMx->value(), watermark.SpinWMy->value()};
            return int(QDialog::Accepted);
        };
        // A 320x180 frame with the earlier 10x10 watermark at (290, 165), which fits there, while
        // a larger text picture at that place would reach past the frame.
        BgraImage frame;
        frame.resize(320, 180);
        TWatermarkDialogSetup setup;
        setup.frame = &frame;
        setup.size = {.scale = 100, .custom = false, .stretch = true, .width = 320, .height = 180};
        setup.textEditor = [&](QWidget* parent, const QString& caption, int width, int height,
                               QImage& picture) {
            return RunTextWatermarkEditor(parent, dialogs, caption, width, height, picture,
                                          workspace(), {}, "English");
        };
        RgbaImage small;
        small.resize(10, 10);
        const auto choice =
            RunWatermarkDialog(nullptr, dialogs, TMessages(), setup, {small, 290, 165});
        QVERIFY(choice);
        // The chosen picture and position must lie wholly inside the frame; the message shows the
        // dialog's position edits on failure.
        const QRect onFrame(QPoint(choice->x, choice->y),
                            QSize(choice->picture.width, choice->picture.height));
        QVERIFY2(QRect(0, 0, 320, 180).contains(onFrame),
                 qPrintable(QString("%1,%2").arg(place.x()).arg(place.y())));
    }

    void aWideWorkspaceIsHandedBackWholeAndSqueezedByTheDialog() {
        test::FakeDialogs dialogs;
        int widthEdit = 0;
        int layerWidth = 0;
        dialogs.onModal = [&](QDialog& dialog) {
            if (auto* editor = qobject_cast<TFrmTextWatermark*>(&dialog)) {
                editor->BtnAdd->click();
                editor->PlaceText(QPointF(4, 4))->setPlainText("Wide");
                editor->BtnOk->click();
                return editor->result();
            }
            auto& watermark = static_cast<TFrmWaterMark&>(dialog);
            watermark.BtnText->click();
            widthEdit = watermark.SpinEditWidth->value();
            layerWidth = watermark.VectWM->LayerPicture(1).width();
            return int(QDialog::Accepted);
        };
        TWatermarkDialogSetup setup;
        // A custom frame 600 wide, so the editor's first workspace is 600 wide.
        setup.size = {.scale = 100, .custom = true, .stretch = true, .width = 600, .height = 80};
        QImage rendered;
        // Keeps the editor's picture, to compare what it hands back with what the dialog keeps.
        setup.textEditor = [&](QWidget* parent, const QString& caption, int width, int height,
                               QImage& picture) {
            const bool done = RunTextWatermarkEditor(parent, dialogs, caption, width, height,
                                                     picture, workspace(), {}, "English");
            rendered = picture;
            return done;
        };
        const auto choice = RunWatermarkDialog(nullptr, dialogs, TMessages(), setup, {});
        QVERIFY(choice);
        const RgbaImage& watermark = choice->picture;
        QCOMPARE(rendered.width(), 600); // the editor hands it back whole
        QCOMPARE(widthEdit, 500);        // the dialog clips its edit
        QCOMPARE(layerWidth, 500);       // and squeezes the watermark
        QCOMPARE(watermark.width, 500);
    }
};

// QTEST_MAIN builds the application and runs every private slot, init before each.
QTEST_MAIN(TextWatermarkTest)
#include "TextWatermarkTest.moc"
