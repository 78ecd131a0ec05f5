// The settings file: options, watermark and language from one run to the next.
#include "app/dialogs/Pictures.h"
#include "app/main/FrmLumaroll.h"
#include "app/settings/IniFile.h"
#include "convert/options/Defaults.h"
#include "convert/output/AtomicFile.h"
#include "convert/prepare/WatermarkOverlay.h"
#include "picture/WatermarkPicture.h"
#include "widgets/SpinEdit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <variant>

namespace lumaroll {

namespace {

// One key of the settings file: where it is, its kind and default, whether
// it is written back, and how it reaches the window and comes back from it.
struct SettingKey {
    const char* section;
    const char* key;
    std::variant<int, bool, std::string> fallback;
    bool written;
    std::function<void(TFrmLumaroll&, const std::variant<int, bool, std::string>&)> apply;
    std::function<std::string(TFrmLumaroll&)> value;
};

} // namespace

// The table of every key of the settings file, in the order they are read;
// the written ones are written in this order too (the watermark keys by the
// watermark rule instead).
struct SettingsTable {
    using V = std::variant<int, bool, std::string>;
    static int i(const V& v) { return std::get<int>(v); }

    static const std::vector<SettingKey>& keys() {
        static const std::vector<SettingKey> table = {
            {"GIF", "Version", std::string("3.0.0.0"), false,
             [](TFrmLumaroll& f, const V& v) {
                 f.versionText_ = QString::fromStdString(std::get<std::string>(v));
             },
             nullptr},
            // (The GIF options of the job's own table are read and written
            // beside this one, see GifOptions.h.)
            {"GIF", "MaxSizeKB", 0, true,
             [](TFrmLumaroll& f, const V& v) {
                 f.job_.maxBytes = std::clamp(i(v), 0, kMaxSizeKBMax) * kMaxSizeKBUnit;
             },
             [](TFrmLumaroll& f) { return std::to_string(f.job_.maxBytes / kMaxSizeKBUnit); }},
            {"GIF", "MaxFrameCountAsk", kDefaultMaxFrameCountAsk, false,
             [](TFrmLumaroll& f, const V& v) { f.FMaxFrameCountAsk = std::max(i(v), 0); }, nullptr},
            {"GIF", "MaxWHAsk", kDefaultMaxWHAsk, false,
             [](TFrmLumaroll& f, const V& v) { f.FMaxWHAsk = std::max(i(v), 0); }, nullptr},
            {"GIF", "WMPosX", 0, false, [](TFrmLumaroll& f, const V& v) { f.job_.FWMPosX = i(v); },
             nullptr},
            {"GIF", "WMPosY", 0, false, [](TFrmLumaroll& f, const V& v) { f.job_.FWMPosY = i(v); },
             nullptr},
            {"GIF", "WM", std::string(), false,
             [](TFrmLumaroll& f, const V& v) {
                 f.watermarkStored_ = !std::get<std::string>(v).empty();
             },
             nullptr},
            {"LANGUAGE", "Default", std::string("English"), true,
             [](TFrmLumaroll& f, const V& v) {
                 f.currentLanguage_ = QString::fromStdString(std::get<std::string>(v));
             },
             [](TFrmLumaroll& f) { return f.currentLanguage_.toStdString(); }},
        };
        return table;
    }
};

void TFrmLumaroll::LoadSettings() {
    const IniFile ini(paths_.OptionsFile().toStdString());
    FLoading = true;
    ReadGifOptions(job_, [&ini](const std::string& key) -> std::optional<int> {
        int value = 0;
        if (ParseProfileInteger(ini.ReadString("GIF", key, ""), value)) {
            return value;
        }
        return std::nullopt;
    });
    job_.size.custom = false;
    for (const SettingKey& k : SettingsTable::keys()) {
        std::variant<int, bool, std::string> value = k.fallback;
        if (std::holds_alternative<int>(k.fallback)) {
            value = ini.ReadInteger(k.section, k.key, std::get<int>(k.fallback));
        } else if (std::holds_alternative<bool>(k.fallback)) {
            value = ini.ReadBool(k.section, k.key, std::get<bool>(k.fallback));
        } else {
            value = ini.ReadString(k.section, k.key, std::get<std::string>(k.fallback));
        }
        k.apply(*this, value);
    }
    // Every value in its range, by the job's own rule.
    job_.Normalize();
    readWindowPlace(ini);
    // The very first start, before any settings were written: the system's
    // language, where a pack exists for it.
    if (!QFile::exists(paths_.OptionsFile())) {
        currentLanguage_.clear();
    }
    ShowJob();
    // A picture whose settings key is missing (the settings could not be
    // read) is still the user's watermark.
    const QString picture = paths_.WatermarkFile();
    const bool keyMissing = !ini.KeyExists("GIF", "WM");
    if ((watermarkStored_ || keyMissing) && QFile::exists(picture)) {
        const QImage image = ReadWatermarkPicture(picture);
        if (!image.isNull()) {
            job_.watermark = std::make_shared<const RgbaImage>(ToRgbaImage(image));
            showWatermark();
        }
    }
    // A place without a picture places nothing: it is not shown. (The file
    // keeps it, for a picture that could not be read this time.)
    if (!job_.HasWatermark()) {
        job_.FWMPosX = job_.FWMPosY = 0;
        ShowJob();
    }
    FLoading = false;
}

void TFrmLumaroll::SaveSettings() {
    // Every change goes to the file in one atomic write, after the picture
    // it names: a failing disk leaves the old file and picture as they were.
    IniFile ini(paths_.OptionsFile().toStdString());
    WriteGifOptions(job_, [&ini](const std::string& key, int value) {
        ini.SetString("GIF", key, std::to_string(value));
    });
    for (const SettingKey& k : SettingsTable::keys()) {
        if (k.written) {
            ini.SetString(k.section, k.key, k.value(*this));
        }
    }
    writeWindowPlace(ini);
    const QString picture = paths_.WatermarkFile();
    const bool hasWatermark = job_.HasWatermark();
    // The picture is written only when it changed in this run (or is gone).
    bool stored = hasWatermark && !watermarkChanged_ && QFile::exists(picture);
    if (hasWatermark && !stored) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        stored = ToQImage(*job_.watermark).save(&buffer, "PNG");
        if (stored) {
            QDir().mkpath(paths_.SettingsDir + "Temp");
            try {
                WriteFileWhole(picture.toStdString(), {png.begin(), png.end()});
                watermarkChanged_ = false;
            } catch (const std::exception& e) {
                qWarning("Lumaroll: the watermark could not be kept: %s", e.what());
                stored = false;
            }
        }
    }
    if (stored) {
        ini.SetString("GIF", "WMPosX", std::to_string(job_.FWMPosX));
        ini.SetString("GIF", "WMPosY", std::to_string(job_.FWMPosY));
        ini.SetString("GIF", "WM", "Temp/wp.png");
    } else if (!hasWatermark && watermarkRemoved_) {
        // Only a watermark the user took away in this run is forgotten; one
        // that could not be read stays where it is.
        ini.SetString("GIF", "WMPosX", "0");
        ini.SetString("GIF", "WMPosY", "0");
        ini.SetString("GIF", "WM", "");
    }
    if (!ini.Save()) {
        qWarning("Lumaroll: the settings could not be written to %s",
                 qPrintable(paths_.OptionsFile()));
    } else if (!hasWatermark && watermarkRemoved_) {
        QFile::remove(picture);
    }
}

} // namespace lumaroll
