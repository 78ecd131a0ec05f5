// The settings file and the language packs, with temporary program folders.
#include "FakeDialogs.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/IniFile.h"
#include "convert/options/Defaults.h"
#include "support/Process.h"
#include "widgets/BitmapButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTextStream>
#include <QtTest>
#include <limits>
#include <memory>
#include <sys/stat.h>

using namespace lumaroll;

namespace {

// A program folder of its own, with an optional Options.ini and language packs.
class ProgramFolder {
public:
    // The Languages subfolder is made at once, so tests can write Lug.idx or a pack there without
    // creating it first; the temporary folder is held for exactly as long as this object lives.
    ProgramFolder() : dir_(std::make_unique<test::TempDir>()) { QDir().mkpath(path("Languages")); }

    // Joins the folder and the name with "/"; with the default empty name this gives the folder
    // itself with a trailing slash, which is what window() hands to TAppPaths::ForFolder.
    QString path(const QString& name = {}) const {
        return QString::fromStdString(dir_->path()) + "/" + name;
    }
    // Replaces the whole file, since Truncate drops any earlier content; a file that cannot be
    // opened is recorded as a test failure.
    void write(const QString& name, const QString& text) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream(&file) << text;
    }
    // The open result is not checked, so a missing file reads as an empty string, because readAll
    // on an unopened QFile returns nothing.
    QString read(const QString& name) const {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    // Raw bytes rather than text, for the byte-for-byte comparisons where decoding could hide a
    // difference.
    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Copies the packs the program ships.
    void shippedPacks() const {
        // Only plain files are copied, not subfolders; QFile::copy does not overwrite, so a pack
        // already written by the test stays as it is.
        for (const QString& file : QDir(LUMAROLL_LANGUAGES).entryList(QDir::Files)) {
            QFile::copy(QString(LUMAROLL_LANGUAGES) + "/" + file, path("Languages/" + file));
        }
    }
    // The system language is injected as a lambda, so a test can pretend to run on any system;
    // through dialogs the caller gets a raw pointer to the fake dialogs, which stays usable only
    // while the returned window lives.
    std::unique_ptr<TFrmLumaroll> window(const QString& systemLanguage = "English",
                                         test::FakeDialogs** dialogs = nullptr) const {
        auto fake = std::make_unique<test::FakeDialogs>();
        if (dialogs != nullptr) {
            *dialogs = fake.get();
        }
        // The pointer taken from fake before the move stays valid, because moving the unique_ptr
        // hands the same object to the window and destroys nothing.
        return std::make_unique<TFrmLumaroll>(std::move(fake), TAppPaths::ForFolder(path()),
                                              [systemLanguage] { return systemLanguage; });
    }

private:
    std::unique_ptr<test::TempDir> dir_;
};

} // namespace

// Each private slot is one Qt Test case, and every case builds its own ProgramFolder, so no
// settings or packs leak from one case into the next.
class SettingsLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsWithoutASettingsFile() {
        ProgramFolder folder;
        folder.shippedPacks();
        // No pack answers to the system language given here, so the window is expected to fall
        // back to English with all built-in defaults.
        auto f = folder.window("Klingon");
        QCOMPARE(f->SpinEditScale->value(), 20);
        QCOMPARE(f->SpinEditSpeed->value(), 100);
        QCOMPARE(f->ComboBoxFrameCount->currentText(), QString("1/4"));
        QCOMPARE(f->ComboBoxColor->currentText(), QString("64 color"));
        QVERIFY(f->LabelGifLoop->isChecked());
        QCOMPARE(f->LabelPos->text(), QString("X: 0  Y: 0"));
        QCOMPARE(f->CurrentLanguage(), QString("English"));
        QVERIFY(!QFile::exists(folder.path("Options.ini"))); // reading creates nothing
    }

    void numbersBeyondTheirRangeAreClamped() {
        // Numbers past the int range saturate instead of wrapping around,
        // then each setting keeps to its own range.
        ProgramFolder folder;
        // 4294967297 is 2^32+1 and 4294967296 is 2^32, whose low 32 bits give 1 and 0, so a parser
        // that wrapped would yield tiny values; the Y value is even past the 64-bit range,
        // MaxWHAsk is negative and MaxFrameCountAsk is a hex number past the int range.
        folder.write("Options.ini", "[GIF]\nMaxSizeKB=4294967297\nWMPosX=2147483647\n"
                                    "WMPosY=-99999999999999999999\nMaxWHAsk=-5\n"
                                    "MaxFrameCountAsk=0x7FFFFFFFFF\nLossy=4294967296\n"
                                    "WM=Temp/wp.png\n");
        // The stored position only shows while the watermark picture named by WM loads, so an 8x8
        // picture is saved at that path first.
        QDir().mkpath(folder.path("Temp"));
        QImage mark(8, 8, QImage::Format_ARGB32);
        mark.fill(Qt::green);
        QVERIFY(mark.save(folder.path("Temp/wp.png")));
        auto f = folder.window();
        // MaxSizeKB saturates to the int maximum and is then held to kMaxSizeKBMax, so the byte
        // limit becomes that maximum times kMaxSizeKBUnit.
        QCOMPARE(f->MaxBytes(), kMaxSizeKBMax * kMaxSizeKBUnit);
        // X was stored as the int maximum and Y as a huge negative number; both end at the
        // watermark limit, kWatermarkPosMax and its negative.
        QCOMPARE(f->LabelPos->text(),
                 QString("X: %1  Y: %2").arg(kWatermarkPosMax).arg(-kWatermarkPosMax));
        // The -5 stored for MaxWHAsk is raised to 0, the lower end of its range.
        QCOMPARE(f->MaxWHAsk(), 0);
        // The hex value is accepted and saturates to the int maximum, and MaxFrameCountAsk keeps
        // it, so its range reaches that far.
        QCOMPARE(f->MaxFrameCountAsk(), std::numeric_limits<int>::max());
        QCOMPARE(f->Lossy(), kLossyMax);
        // The parser on its own: 2^32+1 counts as a successful parse and saturates instead of
        // failing.
        int value = 0;
        QVERIFY(ParseProfileInteger("4294967297", value));
        QCOMPARE(value, std::numeric_limits<int>::max());
        // Without its picture a stored place places nothing, and shows none.
        QVERIFY(QFile::remove(folder.path("Temp/wp.png")));
        // A second window on the same settings, now without the picture, must show the origin
        // instead of the stored place.
        auto without = folder.window();
        QCOMPARE(without->LabelPos->text(), QString("X: 0  Y: 0"));
    }

    void valuesAreClampedAndWrittenBack() {
        ProgramFolder folder;
        // The section is written "[gif]" in lower case and is still read, so section names match
        // whatever their case; Color is given in hex, and Loop=2 is not one of 0 and 1.
        folder.write("Options.ini", "[gif]\nScale=900\nSpeed=5\nLoop=2\nColor=0x2\nMaxWHAsk=800\n"
                                    "Version=4.5\n[LANGUAGE]\nDefault=English\n");
        {
            auto f = folder.window();
            // 900 comes down to the scale maximum of 500 and 5 goes up to the speed minimum of 10.
            QCOMPARE(f->SpinEditScale->value(), 500);
            QCOMPARE(f->SpinEditSpeed->value(), 10);
            QVERIFY(f->LabelGifLoop->isChecked());
            QCOMPARE(f->ComboBoxColor->currentIndex(), 2);
            QCOMPARE(f->MaxWHAsk(), 800);
            QCOMPARE(f->VersionText(), QString("4.5"));
        }
        // Read after the inner scope has destroyed the window, since the settings are written back
        // when the window closes.
        const IniFile ini(folder.path("Options.ini").toStdString());
        QCOMPARE(ini.ReadInteger("GIF", "Scale", 0), 500);
        QCOMPARE(ini.ReadInteger("GIF", "Speed", 0), 10);
        QCOMPARE(ini.ReadString("GIF", "Loop", ""), std::string("1"));
        QCOMPARE(ini.ReadInteger("GIF", "MaxWHAsk", 0), 800); // never written, still there
        // A key that was absent when read is not added on close, while MaxWHAsk stays only because
        // it was already in the file.
        QVERIFY(!ini.KeyExists("GIF", "MaxFrameCountAsk"));

        // A second round on a fresh file: 0 goes up to the scale minimum of 1, 0x1E is read as 30,
        // and a Loop that is not a number leaves the default in place.
        folder.write("Options.ini", "[GIF]\nScale=0\nSpeed=0x1E\nLoop=yes\n");
        auto g = folder.window();
        QCOMPARE(g->SpinEditScale->value(), 1);
        QCOMPARE(g->SpinEditSpeed->value(), 30);
        QVERIFY(g->LabelGifLoop->isChecked()); // "yes" keeps the default
    }

    void languageFromSettingsOrSystem() {
        ProgramFolder folder;
        folder.shippedPacks();
        // An empty Default means no choice was made, so the system language decides.
        folder.write("Options.ini", "[LANGUAGE]\nDefault=\n");
        QCOMPARE(folder.window("German")->CurrentLanguage(), QString("German"));
        // Without a LANGUAGE section the window keeps English even on a German system, unlike the
        // empty key above.
        folder.write("Options.ini", "[GIF]\nScale=30\n");
        QCOMPARE(folder.window("German")->CurrentLanguage(), QString("English")); // no key: English
        // "german" is matched to the listed name without regard to case, and the window then
        // reports the name as the index spells it.
        folder.write("Options.ini", "[LANGUAGE]\nDefault=german\n");
        auto f = folder.window("English");
        QCOMPARE(f->CurrentLanguage(), QString("German")); // the listed spelling
        QCOMPARE(f->BtnOpen->text(), QString::fromUtf8("Öffnen"));
        QVERIFY2(!f->LabelLanguage->isHidden() && !f->ImageLanguage->isHidden(),
                 "the language menu can be reached");
        // With an index that lists only English, the German system language names no listed pack,
        // so English stays.
        folder.write("Languages/Lug.idx", "English\n");
        folder.write("Options.ini", "[LANGUAGE]\nDefault=\n");
        QCOMPARE(folder.window("German")->CurrentLanguage(), QString("English"));

        // The very first start follows the system where a pack exists.
        ProgramFolder fresh;
        fresh.shippedPacks();
        QCOMPARE(fresh.window("German")->CurrentLanguage(), QString("German"));
    }

    void watermarkRules() {
        ProgramFolder folder;
        // A 12x6 picture with every byte set to 200, so its alpha is 200 as well and can be
        // checked after a reload.
        RgbaImage mark;
        mark.resize(12, 6);
        std::fill(mark.pixels.begin(), mark.pixels.end(), 200);
        {
            auto f = folder.window();
            // The window is destroyed at the end of this scope, which is when the picture gets
            // saved into a Temp folder that did not exist before.
            f->SetWatermark(mark, -3, 7);
        }
        QVERIFY(QFile::exists(folder.path("Temp/wp.png"))); // the Temp folder is made
        {
            // A picture that does not decode whole is no watermark.
            QFile whole(folder.path("Temp/wp.png"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            whole.close();
            // The saved PNG is copied minus its last 20 bytes and put in place of wp.png, so the
            // next window finds a picture that begins well but cannot decode whole.
            folder.write("Temp/cut.png", "");
            QFile cut(folder.path("Temp/cut.png"));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(bytes.left(bytes.size() - 20));
            cut.close();
            folder.write("Options.ini", "[GIF]\nWM=Temp/wp.png\n");
            QVERIFY(QFile::remove(folder.path("Temp/wp.png")));
            QVERIFY(QFile::copy(folder.path("Temp/cut.png"), folder.path("Temp/wp.png")));
            auto f = folder.window();
            QCOMPARE(f->Watermark().width, 0);
            // A whole watermark is set again, so the following window has one to load.
            f->SetWatermark(mark, -3, 7);
        }
        {
            auto f = folder.window();
            // Width, alpha and a negative X all survive the save and reload.
            QCOMPARE(f->Watermark().width, 12);
            QCOMPARE(f->Watermark().pixels[3], std::uint8_t{200}); // alpha kept
            QCOMPARE(f->LabelPos->text(), QString("X: -3  Y: 7"));
            // A 2x50 picture is not accepted as a watermark, so setting it clears the watermark
            // instead.
            RgbaImage thin;
            thin.resize(2, 50);
            f->SetWatermark(thin, 5, 5);
            // No watermark, so nothing in the strip either (it is never drawn).
            QVERIFY(f->ImageWM->pixmap().isNull());
        }
        // Clearing the watermark removes the saved picture when the window closes, and writes WM
        // and WMPosX back; the defaults "x" and 9 prove the keys are present in the file and
        // reset, not missing.
        QVERIFY(!QFile::exists(folder.path("Temp/wp.png")));
        const IniFile ini(folder.path("Options.ini").toStdString());
        QCOMPARE(ini.ReadString("GIF", "WM", "x"), std::string());
        QCOMPARE(ini.ReadInteger("GIF", "WMPosX", 9), 0);
    }

    void aFailingDiskKeepsSettingsAndWatermark() {
        ProgramFolder folder;
        RgbaImage mark;
        mark.resize(12, 6);
        std::fill(mark.pixels.begin(), mark.pixels.end(), 200);
        {
            // The first window saves a scale of 30 and the watermark, and these become the
            // baseline snapshots.
            auto f = folder.window();
            f->SpinEditScale->setValue(30);
            f->SetWatermark(mark, 4, 5);
        }
        const QByteArray settings = folder.bytes("Options.ini");
        const QByteArray picture = folder.bytes("Temp/wp.png");
        QVERIFY(!settings.isEmpty() && !picture.isEmpty());
        {
            // Writes fail as on a full disk or quota (the program ignores
            // SIGXFSZ): the close changes nothing, byte for byte.
            auto f = folder.window();
            f->SpinEditScale->setValue(45);
            RgbaImage other = mark;
            other.resize(20, 20);
            f->SetWatermark(other, 1, 1);
            // The explicit reset has to happen while full is still alive: locals are destroyed in
            // reverse order, so without it full would go first and the close-time save would run
            // on a working disk.
            const test::FullDisk full;
            f.reset();
        }
        QCOMPARE(folder.bytes("Options.ini"), settings);
        QCOMPARE(folder.bytes("Temp/wp.png"), picture);
        // Hidden files are listed too and Temp is checked as well, so a temporary file left behind
        // by a failed write would show up; only the two original files may remain.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden) +
                                 QDir(folder.path("Temp")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{"Options.ini", "wp.png"}));

        // Settings that cannot be read (an empty file left by an older
        // version) never cost the stored watermark.
        folder.write("Options.ini", "");
        {
            // With an empty settings file the picture at Temp/wp.png is still loaded, and the next
            // assertions show it stays on disk and its key is written back on close.
            auto f = folder.window();
            QCOMPARE(f->Watermark().width, 12);
        }
        QCOMPARE(folder.bytes("Temp/wp.png"), picture);
        QCOMPARE(IniFile(folder.path("Options.ini").toStdString()).ReadString("GIF", "WM", ""),
                 std::string("Temp/wp.png"));
    }

    void filesThatAreNoRegularFilesNeverHoldTheWindow() {
        // A pipe as settings, watermark picture and language index, and the
        // text workspace a link to an endless device: the window opens at
        // once, with the defaults, and leaves them in place.
        ProgramFolder folder;
        folder.shippedPacks();
        QDir().mkpath(folder.path("Temp"));
        // Each name is replaced by a FIFO; opening a FIFO for reading blocks until some process
        // opens it for writing, so a window that opened any of them would stall.
        for (const char* name : {"Options.ini", "Temp/wp.png", "Languages/Lug.idx"}) {
            QFile::remove(folder.path(name));
            QVERIFY(mkfifo(folder.path(name).toLocal8Bit().constData(), 0600) == 0);
        }
        // Reading through this link would never reach an end of file, so a window that read it
        // whole would never finish.
        QVERIFY(QFile::link("/dev/zero", folder.path("Temp/w.tmp")));
        QElapsedTimer clock;
        clock.start();
        {
            auto f = folder.window();
            QCOMPARE(f->SpinEditScale->value(), kDefaultScale);
            QCOMPARE(f->Watermark().width, 0);
        }
        // Five seconds is far above a normal start and far below a hang on a pipe.
        QVERIFY2(clock.elapsed() < 5000, "the window waited on a file");
        // The pipe at Options.ini must still be there after the close, not replaced by a regular
        // settings file.
        QVERIFY(QFileInfo(folder.path("Options.ini")).isFile() == false);
    }

    void unwritableSettings() {
        ProgramFolder folder;
        folder.write("Options.ini", "[GIF]\nScale=30\n");
        // The shell test succeeds (exit 0) only for a user other than root; root can write
        // read-only files, so this part would prove nothing for it.
        if (test::runCommand("test $(id -u) -ne 0") == 0) {
            // A read-only file changes nothing.
            QFile::setPermissions(folder.path("Options.ini"), QFile::ReadOwner);
            {
                auto f = folder.window();
                f->SpinEditScale->setValue(45);
            }
            QCOMPARE(folder.read("Options.ini"), QString("[GIF]\nScale=30\n"));
        }
        // A settings folder that cannot be written (root writes read-only
        // files): the window works, and nothing is reported at exit.
        TAppPaths paths = TAppPaths::ForFolder(folder.path());
        paths.SettingsDir = "/nonexistent-lumaroll-folder/";
        auto f = std::make_unique<TFrmLumaroll>(std::make_unique<test::FakeDialogs>(), paths,
                                                [] { return QString("English"); });
        f->SpinEditScale->setValue(45);
        f.reset(); // writing the settings fails quietly
        QVERIFY(!QFile::exists("/nonexistent-lumaroll-folder"));
        QCOMPARE(folder.read("Options.ini"), QString("[GIF]\nScale=30\n"));
    }

    void indexAndMenu() {
        ProgramFolder folder;
        folder.shippedPacks();
        // The index has padding, a blank line, Klingon, a name with a space, a repeated German,
        // and Chinese; only German, English and Chinese are expected, trimmed, in their first
        // order and once each.
        folder.write("Languages/Lug.idx",
                     "  German  \nEnglish\n\nKlingon\nbad name\nGerman\nChinese\n");
        auto f = folder.window();
        QCOMPARE(f->LanguageNames(), (QStringList{"German", "English", "Chinese"}));
        QCOMPARE(f->PopupMenuLanguage->actions().size(), 3);
        // Each menu entry gets the object name "PM_" followed by the language name.
        QCOMPARE(f->PopupMenuLanguage->actions().at(0)->objectName(), QString("PM_German"));
        // Each language in its own name.
        QStringList shown;
        for (const QAction* entry : f->PopupMenuLanguage->actions()) {
            shown << entry->text();
        }
        QCOMPARE(shown, (QStringList{"Deutsch", "English", QString::fromUtf8("中文")}));
        // One icon per listed language, in step with the menu entries.
        QCOMPARE(f->ImageListLanguage.size(), 3);
        QVERIFY(!f->LabelLanguage->isHidden() && !f->ImageLanguage->isHidden());
    }

    void sectionRules() {
        ProgramFolder folder;
        folder.write("Languages/Lug.idx", "Test\n");
        // The pack tests one parsing rule per line: a value holding "=", lower-case section and
        // key names, an unknown control, an item list with an empty last item, an empty hint, a
        // geometry number, a geometry that is not a number, and a caption after that.
        folder.write("Languages/Test.isl", "[Messages]\nMS_Info=Info=Box\n"
                                           "[frmlumaroll]\n"
                                           "btnopen.caption=Open = go\n"
                                           "NoSuchControl.Caption=x\n"
                                           "ComboBoxColor.Items=few||many||\n"
                                           "BtnSave.Hint=\n"
                                           "LabelGifSize.Left=12\n"
                                           "LabelX.Caption=before\n"
                                           "LabelY.Top=high\n"
                                           "LabelGifSpeed.Caption=never\n");
        // Color=1 is stored before the pack replaces the colour items, so the selection has to be
        // restored after the swap.
        folder.write("Options.ini", "[GIF]\nColor=1\n[LANGUAGE]\nDefault=Test\n");
        test::FakeDialogs* dialogs = nullptr;
        auto f = folder.window("English", &dialogs);
        QCOMPARE(f->BtnOpen->text(), QString("Open = go")); // a text with "=" stays whole
        // "few||many||" splits on "||" into two items, and the empty item after the last separator
        // is dropped.
        QCOMPARE(f->ComboBoxColor->count(), 2);
        QCOMPARE(f->ComboBoxColor->currentIndex(), 1); // the selection is restored
        QCOMPARE(f->BtnSave->toolTip(), QString());
        QCOMPARE(f->LabelGifSize->x(), 12);
        QCOMPARE(f->LabelX->text(), QString("before"));
        // Reading the section stops at "LabelY.Top=high", so the caption after it never applies
        // and the built-in English text stays.
        QCOMPARE(f->LabelGifSpeed->text(), QString("Speed")); // the section ended at "high"
        QCOMPARE(f->Messages()["MS_Info"], QString("Info=Box"));
        // A message the pack does not give keeps its built-in English text.
        QCOMPARE(f->Messages()["MS_InfoFrame"],
                 QString("More than 1% frames, too many frames can make Gif files too large."));
    }

    void shortListsFromAPackKeepASelection() {
        // A pack may give fewer lines than the stored index (or its own
        // ItemIndex) points at: a line stays selected, and nothing out of
        // the list is saved or turned into a colour count.
        ProgramFolder folder;
        folder.write("Languages/Lug.idx", "Short\n");
        folder.write("Languages/Short.isl", "[FrmLumaroll]\n"
                                            "ComboBoxColor.Items=4 color||8 color||16 color\n"
                                            "ComboBoxFrameCount.Items=all||1/2\n"
                                            "ComboBoxFrameCount.ItemIndex=30\n");
        // Color=30 and FrameCount=3 both point past the pack's lists of three and two items, and
        // the pack's own ItemIndex=30 points past its list as well.
        folder.write("Options.ini", "[GIF]\nColor=30\nFrameCount=3\n[LANGUAGE]\nDefault=Short\n");
        {
            auto f = folder.window();
            // The out-of-range index lands on the last line: 2 of the three colours and 1 of the
            // two frame counts.
            QCOMPARE(f->ComboBoxColor->currentIndex(), 2);
            QCOMPARE(f->ComboBoxFrameCount->currentIndex(), 1);
        }
        const IniFile ini(folder.path("Options.ini").toStdString());
        // What the window writes back is the index it clamped to, not the 30 and 3 it read.
        QCOMPARE(ini.ReadInteger("GIF", "Color", -1), 2);
        QCOMPARE(ini.ReadInteger("GIF", "FrameCount", -1), 1);
    }

    void hugeFilesAreReadOnceAndNeverCut() {
        // A settings file of 20 MB (or a pack with a 50 MB line) is read in
        // part, and a file read in part is never written back.
        ProgramFolder folder;
        std::string huge = "[GIF]\nScale=55\n";
        // 20u << 20 is 20 MiB of 'x' on a single line, placed after Scale so that key is still
        // read while the file as a whole is not.
        huge += std::string(20u << 20, 'x') + "\n[LANGUAGE]\nDefault=English\n";
        {
            QFile file(folder.path("Options.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(huge.data(), static_cast<qint64>(huge.size()));
        }
        {
            auto f = folder.window();
            QCOMPARE(f->SpinEditScale->value(), 55);
            f->SpinEditScale->setValue(60);
        }
        // The size is unchanged, so the new scale of 60 was not saved over a file that was read
        // only in part.
        QCOMPARE(QFileInfo(folder.path("Options.ini")).size(), static_cast<qint64>(huge.size()));

        // A 50 MiB value is cut to IniFile::kMaxValue characters instead of being kept whole.
        const IniFile line = IniFile::FromText("[A]\nkey=" + std::string(50u << 20, 'v') + "\n");
        QCOMPARE(line.ReadString("A", "key", "").size(), IniFile::kMaxValue);
    }

    void chineseFontsAndBack() {
        ProgramFolder folder;
        folder.shippedPacks();
        // An empty Default lets the Chinese system language choose the Chinese pack.
        folder.write("Options.ini", "[LANGUAGE]\nDefault=\n");
        auto f = folder.window("Chinese");
        QCOMPARE(f->CurrentLanguage(), QString("Chinese"));
        // The Chinese pack brings a 9-point font and plain button text.
        QCOMPARE(f->font().pointSize(), 9);
        QVERIFY(!f->BtnOpen->font().bold());
        QVERIFY(f->LabelTitle->text().startsWith(QString::fromUtf8("流光卷")));
        // Switching back must undo the pack's font changes: 8 points, the default family and bold
        // buttons, and the title rebuilt from the version.
        f->SwitchLanguage("English");
        QCOMPARE(f->font().pointSize(), 8);
        QCOMPARE(f->font().family(), QString("Tahoma"));
        QVERIFY(f->BtnOpen->font().bold());
        QCOMPARE(f->LabelTitle->text(), QString("Lumaroll ") + LUMAROLL_VERSION);
    }

    void clipMarksSurviveALanguageSwitch() {
        // The clip's state lives in the window, not in its labels: after a
        // switch the labels show the new pack's texts and Save still knows
        // that no clip is marked.
        if (!test::haveProgram("ffmpeg")) {
            QSKIP("ffmpeg is not installed");
        }
        ProgramFolder folder;
        folder.shippedPacks();
        const QString clip = folder.path("clip.mp4");
        // One second of a 64x48 test pattern at 30000/1001 frames per second, so one frame lasts
        // 1001/30000 s, about 33.37 ms, shown as 33.4; the path is in single quotes for the shell.
        test::runCommand(
            "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=64x48:rate=30000/1001 -t 1 '" +
            clip.toStdString() + "'");
        test::FakeDialogs* dialogs = nullptr;
        auto f = folder.window("English", &dialogs);
        f->LoadVideo(clip);
        QVERIFY2(f->LabelVideoSize->text().endsWith(" 33.4 ms"),
                 qPrintable(f->LabelVideoSize->text()));
        // The label is rebuilt from the stored clip state in the new pack's words and number
        // format.
        f->SwitchLanguage("German");
        // Numbers as German writes them.
        QVERIFY2(f->LabelVideoSize->text().endsWith(" 33,4 ms"),
                 qPrintable(f->LabelVideoSize->text()));
        QCOMPARE(f->LabelStart->text(), QString("k. A."));
        // With no marks, Save only shows the German message and never reaches the file-name
        // dialog.
        f->BtnSaveClick();
        QCOMPARE(dialogs->infos,
                 QStringList{"Information: Bitte Anfang und Ende des Ausschnitts setzen."});
        QVERIFY(dialogs->offeredNames.isEmpty());

        // Start is set on the first frame, one frame on, and End is set there, so End is 33.37 ms,
        // shown to the millisecond as 00:00:00.033, and Length is the same since Start is 0.
        f->BtnSetStartClick();
        f->BtnNextFrameClick();
        f->BtnSetEndClick();
        f->SwitchLanguage("English");
        QCOMPARE(f->LabelEnd->text(), QString("00:00:00.033"));
        QCOMPARE(f->LabelLen->text(), QString("Length: 00:00:00.033"));
        // With both marks set, going to the start becomes possible, and the switch must not lose
        // that.
        QVERIFY(f->BtnGoToStart->isEnabled());
    }

    void longStepTextWraps() {
        ProgramFolder folder;
        folder.write("Languages/Lug.idx", "Long\n");
        // The caption is "a very long step text " six times, 132 characters, far longer than one
        // line of the label.
        folder.write("Languages/Long.isl", "[FrmLumaroll]\nLabelStep2.Caption=" +
                                               QString("a very long step text ").repeated(6) +
                                               "\n");
        folder.write("Options.ini", "[LANGUAGE]\nDefault=Long\n");
        auto f = folder.window();
        // The label grows to 36 pixels and wraps, and the controls below move down to make room.
        QCOMPARE(f->LabelStep2->height(), 36);
        QVERIFY(f->LabelStep2->wordWrap());
        // The view picture stays at the left edge of its frame panel after the re-layout.
        QCOMPARE(f->ImageViewBk->x(), f->findChild<QFrame*>("PanelViewBk")->x());
        // The next step label starts 6 pixels below the taller label's bottom.
        QCOMPARE(f->LabelStep3->y(), f->LabelStep2->y() + 36 + 6);
    }

    void noPackKeepsEnglishMessages() {
        // No Lug.idx is written, so there is no language list at all.
        ProgramFolder folder; // no Lug.idx
        auto f = folder.window("German");
        // Without an index even a German system keeps the built-in English messages.
        QCOMPARE(f->Messages()["MS_InfoOpenFile"], QString("Please open a video file."));
        QVERIFY(f->LanguageNames().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SettingsLanguageTest)
#include "SettingsLanguageTest.moc"
