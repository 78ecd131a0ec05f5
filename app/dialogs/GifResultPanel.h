#pragma once

#include "app/jobs/JobRunner.h"
#include "convert/jobs/BackgroundJob.h"

#include <QByteArray>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QDoubleSpinBox;
class QLabel;
class QMovie;
class QPushButton;
class QSpinBox;

namespace lumaroll {

// What the panel needs of the window it sits in.
struct TGifResultSetup {
    // The clip and options of this moment; none while no clip is marked.
    std::function<std::optional<TJobRequest>()> request;
    // "Save this": writes the GIF made with request's options.
    std::function<void(const std::vector<std::uint8_t>& bytes)> saveBytes;
    // A frame of the playing GIF to show; an empty picture: the GIF stopped.
    std::function<void(const QImage& frame)> showFrame;
    std::int64_t maxBytes = 0; // the size limit; 0: none
    std::function<void(std::int64_t bytes)> maxBytesChanged;
    int lossy = 0; // the smaller-file mode's level; 0: off
    std::function<void(int)> lossyChanged;
};

// Under the preview: the GIF's size, estimated in the background after
// each change of the options; "Play GIF", which makes the whole GIF in the
// background and plays it at its real delays, looping as it will loop, with
// its exact size; "Save this", which writes those very bytes; and the size
// limit Save uses. A newer change cancels an older estimate and stops a GIF
// that is being made or played.
class TGifResultPanel : public QWidget {
    Q_OBJECT
public:
    TGifResultPanel(QWidget* parent, TGifResultSetup setup);
    ~TGifResultPanel() override;

    // The options or the clip may have changed: a new estimate (after a
    // short rest) when the GIF would differ.
    void OptionsChanged();
    bool Playing() const;
    // The GIF made by Play GIF, while it is on show.
    const std::vector<std::uint8_t>& PlayedBytes() const { return played_; }
    bool Estimating() const { return estimateRunner_.Running(); }
    bool Converting() const { return convertRunner_.Running(); }

    QLabel* LabelEstimate = nullptr;
    QPushButton* BtnPlayGif = nullptr;
    QPushButton* BtnSaveThis = nullptr;
    QLabel* LabelMaxSize = nullptr;
    QDoubleSpinBox* SpinMaxSize = nullptr;
    QLabel* LabelLossy = nullptr;
    QSpinBox* SpinLossy = nullptr;
    // Hidden: they carry the words of the panel's lines for the language packs.
    QLabel* LabelWordEstimating = nullptr;
    QLabel* LabelWordMaking = nullptr;
    QLabel* LabelWordFrames = nullptr;
    QLabel* LabelWordFrame = nullptr; // one frame
    QLabel* LabelWordBytes = nullptr;
    QLabel* LabelWordCancel = nullptr;
    QLabel* LabelWordStop = nullptr;
    QLabel* LabelWordOff = nullptr;
    QLabel* LabelWordNoClip = nullptr;

    // The language pack has set the words: the ones shown inside controls follow.
    void WordsChanged();

private:
    void startEstimate();
    void estimateDone(const TJobResult& result);
    void BtnPlayGifClick();
    void convertDone(TJobResult result);
    void stopGif();
    QString playCaption() const;

    TGifResultSetup setup_;
    QString playText_;                     // BtnPlayGif's own caption
    QTimer rest_;                          // the options have rested: estimate
    std::optional<TJobRequest> estimated_; // the request of the last estimate started
    TJobRunner estimateRunner_;
    TJobRunner convertRunner_;
    std::optional<TJobRequest> converted_; // the request of the GIF being made or played
    std::vector<std::uint8_t> played_;
    QByteArray movieBytes_;
    std::unique_ptr<QBuffer> movieBuffer_;
    std::unique_ptr<QMovie> movie_;
};

} // namespace lumaroll
