#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace lumaroll {

// How one text of the text watermark looks.
struct TTextStyle {
    QString family = "DejaVu Sans";
    int size = 8; // points
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int rotation = 0; // tenths of a degree
    bool shadow = false;
};

// One text of a workspace: its style, box, place and words.
struct TTextRecord {
    TTextStyle style;
    QSizeF box{100, 50};
    QPointF pos;
    QString text;
};

// The text watermark editor's workspace as its file keeps it (a versioned
// JSON file): the background and the texts over it. Reading takes any
// bytes and answers only with values within the limits below, so that no
// file can make the editor spend without bound.
struct TTextWorkspace {
    QSize size;
    QColor color = Qt::white;
    int transparency = 0; // 0 ... 255
    std::vector<TTextRecord> texts;

    static constexpr int kVersion = 1;
    static constexpr qint64 kFileMaxBytes = 16 * 1024 * 1024;
    static constexpr int kSideMax = 8192;
    static constexpr qint64 kPixelsMax = 16LL * 1024 * 1024;
    static constexpr int kTextsMax = 1000;
    // What one text may cost, whatever the file or typing asks.
    static constexpr int kTextMax = 2000;
    static constexpr int kSizeMax = 500;
    static constexpr double kBoxMin = 10;
    static constexpr double kBoxMax = 5000;
    static constexpr double kPosMax = 10000;

    static bool UsableSize(qint64 width, qint64 height);
    // Nothing when the bytes are not a workspace this program can use.
    static std::optional<TTextWorkspace> Parse(const QByteArray& bytes);
    QByteArray ToJson() const;
};

} // namespace lumaroll
