// Language packs: the menu of packs, the start language, and switching the
// window's texts, fonts and the places that depend on text widths.
#include "app/main/FrmLumaroll.h"
#include "app/settings/IniFile.h"
#include "app/settings/LanguageIndex.h"
#include "app/settings/LanguageSection.h"
#include "convert/input/RegularFile.h"
#include "widgets/BitmapButton.h"
#include "widgets/Panel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>

namespace lumaroll {

namespace {

const QString kChineseTitle = QString::fromUtf8("流光卷");

// Qt's own words (the message boxes' Yes, No, OK; the file and colour
// dialogs) in the pack's language, where Qt's translations are installed.
// The locale of a language pack's language ("" for one Qt has no name of).
QString localeOf(const QString& language) {
    static const std::pair<const char*, const char*> kLocales[] = {
        {"English", "en_US"}, {"German", "de"},  {"Chinese", "zh_CN"},   {"French", "fr"},
        {"Spanish", "es"},    {"Italian", "it"}, {"Japanese", "ja"},     {"Korean", "ko"},
        {"Russian", "ru"},    {"Polish", "pl"},  {"Portuguese", "pt_BR"}};
    for (const auto& [name, locale] : kLocales) {
        if (language == QLatin1String(name)) {
            return locale;
        }
    }
    return {};
}

void useQtTranslations(const QString& language) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (const QString locale = localeOf(language);
        !locale.isEmpty() && locale != "en_US" &&
        translator.load(QString("qtbase_") + locale,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
    }
}

QPixmap flagOf(const QString& file, const QPixmap& fallback) {
    // A flag is a tiny picture: anything over the limit is not one.
    constexpr std::size_t kFlagMaxBytes = 1 << 20;
    std::string bytes;
    if (ReadRegularFile(file.toStdString(), kFlagMaxBytes, bytes) != FileProblem::None) {
        return fallback;
    }
    QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
    if (image.isNull()) {
        return fallback;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFF00FF) {
                row[x] = 0; // magenta is transparent
            }
        }
    }
    return QPixmap::fromImage(image.copy(0, 0, 18, 13));
}

} // namespace

QString TFrmLumaroll::SystemLanguageName() const {
    if (systemLanguage_) {
        return systemLanguage_().trimmed();
    }
    const QLocale::Language language = QLocale::system().language();
    return language == QLocale::C || language == QLocale::AnyLanguage
               ? QString()
               : QLocale::languageToString(language).trimmed();
}

void TFrmLumaroll::BuildLanguageMenu() {
    languageNames_.clear();
    ImageListLanguage.clear();
    PopupMenuLanguage->clear();
    std::string text;
    if (const FileProblem problem =
            ReadRegularFile((paths_.LanguagesDir + "Lug.idx").toStdString(), kMaxIndexSize, text);
        problem != FileProblem::None && problem != FileProblem::TooLarge) {
        return;
    }
    for (const std::string& listed : ParseLanguageIndex(text)) {
        const QString name = QString::fromStdString(listed);
        if (!QFile::exists(paths_.LanguagesDir + name + ".isl")) {
            continue;
        }
        const QPixmap flag = flagOf(paths_.LanguagesDir + name + ".bmp", ImageLanguage->pixmap());
        ImageListLanguage.append(flag);
        // Each language in its own name, where its pack gives one.
        const IniFile pack((paths_.LanguagesDir + name + ".isl").toStdString());
        const QString own =
            QString::fromStdString(pack.ReadString("Language", "Name", name.toStdString()));
        QAction* entry = PopupMenuLanguage->addAction(QIcon(flag), own.isEmpty() ? name : own);
        entry->setObjectName("PM_" + name);
        entry->setData(static_cast<int>(languageNames_.size()));
        connect(entry, &QAction::triggered, this, [this, name] {
            SwitchLanguage(name);
            // The preview window, when open, is closed here to be rebuilt in the new language.
        });
        languageNames_.append(name);
    }
}

void TFrmLumaroll::chooseStartLanguage() {
    if (currentLanguage_.isEmpty()) {
        currentLanguage_ = SystemLanguageName();
    }
    // A name listed in another letter case takes the listed spelling.
    const int at = static_cast<int>(languageNames_.indexOf(
        QRegularExpression("^" + QRegularExpression::escape(currentLanguage_) + "$",
                           QRegularExpression::CaseInsensitiveOption)));
    currentLanguage_ = at >= 0 ? languageNames_.at(at) : QString("English");
    SwitchLanguage(currentLanguage_);
}

void TFrmLumaroll::LoadMessages(const QString& packFile) {
    const IniFile pack(packFile.toStdString());
    for (const auto& [key, text] : TMessages::Defaults()) {
        messages_.Set(key, QString::fromStdString(pack.ReadString("Messages", key, text)));
    }
}

void TFrmLumaroll::layOutLanguageLabel() {
    // The flag and the caption share the gap between Save and Help; a
    // caption too wide for one line takes two.
    constexpr int kGapLeft = 266;
    constexpr int kGapRight = 369;
    ImageLanguage->move(kGapLeft, 46);
    const int left = kGapLeft + ImageLanguage->width() + 3;
    LabelLanguage->setWordWrap(true);
    LabelLanguage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelLanguage->setGeometry(left, 38, kGapRight - left, 30);
}

void TFrmLumaroll::SwitchLanguage(const QString& name) {
    const int entry = static_cast<int>(languageNames_.indexOf(name));
    const QString pack = paths_.LanguagesDir + name + ".isl";
    if (entry < 0 || !QFile::exists(pack)) {
        return;
    }
    // The preview opens again in the new language.
    ClosePreview();
    FLoading = true;
    currentLanguage_ = name;
    // The program's own version (one place: the project's).
    QString title = QString("Lumaroll ") + LUMAROLL_VERSION;
    QFont font = this->font();
    font.setFamilies({"Tahoma", "DejaVu Sans", "Liberation Sans"});
    font.setPointSize(8);
    setFont(font);
    LoadMessages(pack);
    useQtTranslations(name);
    // Numbers as the language writes them (33,4 ms in German); the
    // controls and the windows opened from here take it over.
    const QString locale = localeOf(name);
    setLocale(locale.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale(locale));
    ApplyLanguageSection(this, pack);
    ImageLanguage->setPixmap(ImageListLanguage.value(entry));
    layOutLanguageLabel();
    // The lists were made again in the new language: the job selects in them.
    ShowJob();

    const bool chinese = name == kChinese;
    if (chinese) {
        title = kChineseTitle + " " + LUMAROLL_VERSION;
        font.setFamilies({ChineseFontFamily(), "Noto Sans CJK SC", "DejaVu Sans"});
        font.setPointSize(9);
        setFont(font);
    }
    for (QWidget* w : {static_cast<QWidget*>(BtnOpen), static_cast<QWidget*>(BtnSave),
                       static_cast<QWidget*>(BtnHelp), static_cast<QWidget*>(LabelGif),
                       static_cast<QWidget*>(LabelStep1), static_cast<QWidget*>(LabelStep2),
                       static_cast<QWidget*>(LabelStep3), static_cast<QWidget*>(LabelStep4)}) {
        QFont f = w->font();
        f.setFamilies(font.families());
        if (w == BtnOpen || w == BtnSave || w == BtnHelp || w == LabelGif) {
            f.setBold(!chinese);
        }
        w->setFont(f);
    }
    for (QWidget* w : {static_cast<QWidget*>(LabelWait), static_cast<QWidget*>(BtnCancel),
                       static_cast<QWidget*>(LabelTitle), static_cast<QWidget*>(LabelLanguage),
                       static_cast<QWidget*>(BtnSetStart), static_cast<QWidget*>(BtnSetEnd)}) {
        QFont f = w->font();
        f.setFamilies(font.families());
        f.setPointSize(font.pointSize());
        w->setFont(f);
    }
    layOutStartHints();
    LabelGif->adjustSize();
    SeparatorGif->setGeometry(LabelGif->x() + LabelGif->width(), SeparatorGif->y(),
                              410 - LabelGif->width(), SeparatorGif->height());
    ShowVideoInfo(FVideoWidth <= 0);
    DrawClipLabels();
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    LabelTitle->setText(title);
    FLoading = false;
}

void TFrmLumaroll::layOutStartHints() {
    LabelStep2->setWordWrap(false);
    LabelStep2->adjustSize();
    int d = (PanelVideo->width() - ImageViewBk->width() - LabelStep2->width() - 20) / 2;
    if (d < PanelViewBk->x()) {
        LabelStep2->setWordWrap(true);
        LabelStep2->resize(PanelViewBk->width() - 20 - ImageViewBk->width(), 36);
        d = PanelViewBk->x();
    }
    ImageViewBk->move(d, ImageViewBk->y());
    const int left = d + ImageViewBk->width() + 20;
    for (QLabel* step : {LabelStep1, LabelStep2, LabelStep3, LabelStep4}) {
        if (step != LabelStep2) {
            step->adjustSize();
        }
        step->move(left, step->y());
    }
    LabelStep3->move(left, LabelStep2->y() + LabelStep2->height() + 6);
    LabelStep4->move(left, LabelStep3->y() + 22);
}

} // namespace lumaroll
