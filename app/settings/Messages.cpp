/*
 * Holds the English message table and the per-key texts a TMessages object serves. Defaults builds
 * the table once and returns the same vector on every call. ResetToEnglish copies that table into
 * the object's hash, and Set then overrides it key by key, so a pack's texts must be set after a
 * reset. InLocale puts the locale's decimal point into figures the core formatted.
 */
#include "app/settings/Messages.h"

namespace lumaroll {

const std::vector<std::pair<const char*, const char*>>& TMessages::Defaults() {
    // A function-local static: the language builds it once, thread-safely, on first call, and it
    // lives to the program's end, so the returned reference and the literal pointers in it stay
    // valid.
    static const std::vector<std::pair<const char*, const char*>> defaults = {
        {"MS_Error", "Error"},
        {"MS_ErrorLib", "Cannot load library!"},
        {"MS_Success", "The GIF file was created successfully."},
        {"MS_NAStr", "N/A"},
        {"MS_VideoWidth", "Frame Width"},
        {"MS_VideoHeight", "Frame Height"},
        {"MS_VideoDelay", "Frame Delay"},
        {"MS_Info", "Information"},
        {"MS_InfoCancel", "Really want to cancel?"},
        {"MS_InfoQuit", "A GIF is being saved. Stop saving it and quit Lumaroll?"},
        {"MS_InfoFrame", "More than 1% frames, too many frames can make Gif files too large."},
        {"MS_InfoWH", "A large width or height will make the Gif file too large and will affect "
                      "the processing speed."},
        {"MS_Continue", "Do you really want to continue?"},
        {"MS_InfoSeek", "Cannot seek to the point!"},
        {"MS_InfoFileErr", "Cannot open the file!"},
        {"MS_InfoDelete", "Remove the watermark, are you sure?"},
        {"MS_InfoSetClip", "Please set the start and end points of the video."},
        {"MS_InfoOpenFile", "Please open a video file."},
        {"MS_Process1", "Locating......"},
        {"MS_Process2", "Processing......"},
        {"MS_Process3", "Compressing......"},
        {"MS_Process4", "Saving......"},
        {"MS_Len", "Length"},
        {"MS_InfoSameFile", "The GIF can not be saved over the video it is made from."},
        {"MS_InfoNotFile", "The GIF can only be saved as a regular file."},
        {"MS_FileStill", "Cannot open the file! It is a still picture, not a video."},
        {"MS_FileAudio", "Cannot open the file! It holds sound but no video."},
        {"MS_FileNoLength", "Cannot open the file! It does not say how long it is."},
        {"MS_FileNotRegular", "Cannot open the file! It is not a regular file."},
        {"MS_ProgressFrames", "%1 of about %2 frames"},
        {"MS_ProgressLeft", "about %1 s left"},
        {"MS_TimeHint", "Type a time: seconds (12.5), MM:SS or HH:MM:SS.fff, then Enter."},
        {"MS_FileMissing", "Cannot open the file! It does not exist."},
        {"MS_FileNoPermission", "Cannot open the file! You may not read it."},
        {"MS_FileDamaged", "Cannot open the file! It is damaged or cut short."},
        {"MS_FileNotVideo",
         "Cannot open the file! It is not a video the FFmpeg libraries can read."},
        {"MS_ClipCut", "The video could not be read past %1: the GIF holds the clip only up to "
                       "there (%2% of it, which ends at %3)."},
        {"MS_OpenGif", "Open the GIF"},
        {"MS_OpenFolder", "Open its folder"},
        {"MS_FitChosen", "Made to fit %1: scale %2%, %3 colors, 1 frame in %4."},
        {"MS_FitQuality", "Expected quality %1 (SSIM; 1 is the chosen size in full color)."},
        {"MS_NoFit", "Even at the smallest settings (half the scale, 16 colors, every 10th "
                     "frame) the GIF is larger than %1. Nothing was written."},
        {"MS_InfoWMOutside", "The watermark lies outside the GIF's picture: it will not be seen."},
        {"MS_InfoMemory", "This GIF will take about 1% MB of memory while it is made, more than "
                          "half of this computer's memory."},
    };
    return defaults;
}

// Starting from the defaults means every key in the table has a text before any pack is applied; a
// key outside the table gives an empty string through QHash::value.
TMessages::TMessages() {
    ResetToEnglish();
}

void TMessages::ResetToEnglish() {
    // Clearing first drops everything an earlier pack set, including keys the table lacks, so
    // going back to English keeps nothing of the previous language.
    texts_.clear();
    for (const auto& [key, text] : Defaults()) {
        // Keys are read as Latin-1 and texts are decoded as UTF-8.
        texts_[QString::fromLatin1(key)] = QString::fromUtf8(text);
    }
}

QString InLocale(const std::string& figures, const QLocale& locale) {
    QString text = QString::fromStdString(figures);
    const QString point = locale.decimalPoint();
    // The loop starts at 1 and stops one short of the end, because a dot counts only with a digit
    // on each side. In a locale with a comma, "12.3 KB" becomes "12,3 KB", while ".5" and "KB."
    // keep their dots.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '.' && text[i - 1].isDigit() && text[i + 1].isDigit()) {
            text.replace(i, 1, point);
        }
    }
    return text;
}

} // namespace lumaroll
