/*
 * Reads and writes the text watermark workspace as JSON. Parse first rejects too many bytes, a
 * wrong version, an unreadable background colour or an unusable size. It then keeps up to
 * kTextsMax texts, each made by recordOf, which clamps every number into the workspace's limits.
 * ToJson writes the keys that Parse and recordOf read, so a saved workspace within the limits
 * reads back.
 */
#include "app/dialogs/TextWorkspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace lumaroll {

namespace {

QJsonObject recordToJson(const TTextRecord& r) {
    return {{"left", r.pos.x()},
            {"top", r.pos.y()},
            {"width", r.box.width()},
            {"height", r.box.height()},
            {"text", r.text},
            {"font", r.style.family},
            {"size", r.style.size},
            {"color", r.style.color.name()},
            {"bold", r.style.bold},
            {"italic", r.style.italic},
            {"underline", r.style.underline},
            {"rotation", r.style.rotation},
            {"shadow", r.style.shadow}};
}

std::optional<TTextRecord> recordOf(const QJsonObject& json) {
    const QColor color(json["color"].toString());
    // Only these three are required; an entry without them is dropped, and every other field falls
    // back to a default.
    if (!json["text"].isString() || !json["font"].isString() || !color.isValid()) {
        return std::nullopt;
    }
    using W = TTextWorkspace;
    TTextRecord r;
    r.style.family = json["font"].toString().left(256);
    // A missing or non-integer size gives 8; a size of 900 becomes kSizeMax, 500.
    r.style.size = std::clamp(json["size"].toInt(8), 1, W::kSizeMax);
    r.style.color = color;
    r.style.bold = json["bold"].toBool();
    r.style.italic = json["italic"].toBool();
    r.style.underline = json["underline"].toBool();
    // Rotation is in tenths of a degree, so this keeps it within ±90 degrees.
    r.style.rotation = std::clamp(json["rotation"].toInt(), -900, 900);
    r.style.shadow = json["shadow"].toBool();
    r.box = QSizeF(std::clamp(json["width"].toDouble(100), W::kBoxMin, W::kBoxMax),
                   std::clamp(json["height"].toDouble(50), W::kBoxMin, W::kBoxMax));
    r.pos = QPointF(std::clamp(json["left"].toDouble(), -W::kPosMax, W::kPosMax),
                    std::clamp(json["top"].toDouble(), -W::kPosMax, W::kPosMax));
    r.text = json["text"].toString().left(W::kTextMax);
    return r;
}

} // namespace

bool TTextWorkspace::UsableSize(qint64 width, qint64 height) {
    // The arguments are qint64, so the product cannot overflow. A square of 8192 × 8192 passes
    // both side checks, but its 67,108,864 pixels exceed kPixelsMax, so the largest square is 4096
    // × 4096.
    return width >= 1 && height >= 1 && width <= kSideMax && height <= kSideMax &&
           width * height <= kPixelsMax;
}

std::optional<TTextWorkspace> TTextWorkspace::Parse(const QByteArray& bytes) {
    // Checked before parsing, so an oversized file is never parsed at all.
    if (bytes.size() > kFileMaxBytes) {
        return std::nullopt;
    }
    // Bytes that are not a JSON object give an empty object here. Its version then reads 0, which
    // is not kVersion, so the file is rejected below.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonObject background = root["background"].toObject();
    TTextWorkspace w;
    w.color = QColor(background["color"].toString());
    const int width = background["width"].toInt();
    const int height = background["height"].toInt();
    if (root["version"].toInt() != kVersion || !w.color.isValid() || !UsableSize(width, height)) {
        return std::nullopt;
    }
    w.size = QSize(width, height);
    w.transparency = std::clamp(background["transparency"].toInt(), 0, 255);
    for (const QJsonValue value : root["texts"].toArray()) {
        // Only kept records count toward the cap, so dropped entries do not use up places.
        if (static_cast<int>(w.texts.size()) >= kTextsMax) {
            break;
        }
        if (auto record = recordOf(value.toObject())) {
            w.texts.push_back(std::move(*record));
        }
    }
    return w;
}

QByteArray TTextWorkspace::ToJson() const {
    QJsonArray list;
    for (const TTextRecord& r : texts) {
        list.append(recordToJson(r));
    }
    const QJsonObject root{{"version", kVersion},
                           {"background", QJsonObject{{"width", size.width()},
                                                      {"height", size.height()},
                                                      {"color", color.name()},
                                                      {"transparency", transparency}}},
                           {"texts", list}};
    return QJsonDocument(root).toJson();
}

} // namespace lumaroll
