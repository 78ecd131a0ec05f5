/*
 * Builds the panel under the preview and drives its two background jobs, one for the estimate and
 * one for the conversion. OptionsChanged asks the window for a request and stops a GIF being made
 * or played whose GIF would differ. When the GIF also differs from the last estimate started, it
 * cancels that estimate and restarts the single-shot rest_ timer, whose timeout runs an Estimate
 * job through startEstimate. Play GIF runs a Convert job; convertDone keeps the bytes, plays them
 * through a QMovie over a QBuffer and enables Save this. stopGif undoes all of that and calls
 * OptionsChanged, so the estimate for the options in force comes back.
 */
#include "app/dialogs/GifResultPanel.h"

#include "app/settings/Messages.h"
#include "convert/options/Defaults.h"
#include "convert/size/SizeFit.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMovie>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace lumaroll {

namespace {

// Each change within this time restarts the single-shot timer, so a burst of edits starts only one
// estimate.
constexpr int kRestMs = 400; // the options rest this long before an estimate
constexpr double kMaxSizeMB = 4000;

// The label stays hidden and exists only to carry a word that a language pack can replace by
// object name.
QLabel* hiddenWord(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

// "12.4 MB (± 5%), 280 frames, 14.0 s" in the words of the pack.
// frames: the word for several frames, frame: for one.
QString figuresText(const TSizeEstimate& e, const QString& frames, const QString& frame,
                    const QLocale& locale) {
    QString text = InLocale(SizeText(e.bytes), locale);
    if (!e.exact) {
        text = QString::fromUtf8("≈ ") + text;
        // Example: a relative error of 0.049 rounds to 5 and gives "≈ … (± 5%)". An error under
        // 0.5% rounds to 0, and the ± part is dropped.
        if (const long percent = std::lround(e.relativeError * 100); percent > 0) {
            text += QString::fromUtf8(" (± %1%)").arg(percent);
        }
    }
    return text + QString(", %1 %2, %3 s")
                      .arg(e.frames)
                      .arg(e.frames == 1 ? frame : frames)
                      .arg(locale.toString(static_cast<double>(e.hundredths) / 100.0, 'f', 1));
}

} // namespace

TGifResultPanel::TGifResultPanel(QWidget* parent, TGifResultSetup setup)
    : QWidget(parent), setup_(std::move(setup)) {
    setObjectName("GifResultPanel");
    LabelEstimate = new QLabel(this);
    LabelEstimate->setObjectName("LabelEstimate");
    LabelEstimate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelMaxSize = new QLabel("Max size", this);
    LabelMaxSize->setObjectName("LabelMaxSize");
    SpinMaxSize = new QDoubleSpinBox(this);
    SpinMaxSize->setObjectName("SpinMaxSize");
    SpinMaxSize->setRange(0, kMaxSizeMB);
    SpinMaxSize->setDecimals(2);
    SpinMaxSize->setSingleStep(0.5);
    SpinMaxSize->setSuffix(" MB");
    // A spin box shows its special text at its minimum, so 0 appears as "Off".
    SpinMaxSize->setSpecialValueText("Off");
    // Shown in megabytes, to the kilobyte the settings keep.
    SpinMaxSize->setValue(static_cast<double>(setup_.maxBytes) / 1e6);
    SpinMaxSize->setToolTip("Save makes the GIF at most this large: a smaller scale, then fewer "
                            "colors, then fewer frames");
    LabelLossy = new QLabel("Smaller file", this);
    LabelLossy->setObjectName("LabelLossy");
    SpinLossy = new QSpinBox(this);
    SpinLossy->setObjectName("SpinLossy");
    SpinLossy->setRange(kLossyOff, kLossyMax);
    SpinLossy->setSpecialValueText("Off");
    SpinLossy->setValue(setup_.lossy);
    SpinLossy->setToolTip("How much the GIF may give up for a smaller file: colors close to "
                          "what is already shown are not sent again (0: off)");
    BtnPlayGif = new QPushButton("Play GIF", this);
    BtnPlayGif->setObjectName("BtnPlayGif");
    BtnPlayGif->setToolTip("Make the whole GIF in memory and play it as it will play");
    BtnSaveThis = new QPushButton("Save this", this);
    BtnSaveThis->setObjectName("BtnSaveThis");
    BtnSaveThis->setToolTip("Save the GIF that plays, as it is");
    // Save stays off until a made GIF is on show, and stopGif turns it off again.
    BtnSaveThis->setEnabled(false);
    LabelWordEstimating = hiddenWord(this, "LabelWordEstimating", "Estimating the size...");
    LabelWordMaking = hiddenWord(this, "LabelWordMaking", "Making the GIF...");
    LabelWordFrames = hiddenWord(this, "LabelWordFrames", "frames");
    LabelWordFrame = hiddenWord(this, "LabelWordFrame", "frame");
    LabelWordBytes = hiddenWord(this, "LabelWordBytes", "bytes");
    LabelWordCancel = hiddenWord(this, "LabelWordCancel", "Cancel");
    LabelWordStop = hiddenWord(this, "LabelWordStop", "Stop");
    LabelWordOff = hiddenWord(this, "LabelWordOff", "Off");
    LabelWordNoClip = hiddenWord(this, "LabelWordNoClip",
                                 "Mark the clip's start and end to see its size and play it.");

    auto* figures = new QHBoxLayout;
    figures->addWidget(LabelEstimate, 1);
    figures->addWidget(BtnPlayGif);
    figures->addWidget(BtnSaveThis);
    auto* settings = new QHBoxLayout;
    settings->addStretch(1);
    settings->addWidget(LabelLossy);
    settings->addWidget(SpinLossy);
    settings->addSpacing(12);
    settings->addWidget(LabelMaxSize);
    settings->addWidget(SpinMaxSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(figures);
    layout->addLayout(settings);

    rest_.setSingleShot(true);
    rest_.setInterval(kRestMs);
    connect(&rest_, &QTimer::timeout, this, &TGifResultPanel::startEstimate);
    connect(BtnPlayGif, &QPushButton::clicked, this, &TGifResultPanel::BtnPlayGifClick);
    connect(BtnSaveThis, &QPushButton::clicked, this, [this] {
        if (!played_.empty() && setup_.saveBytes) {
            // stopGif clears played_. Without this copy, a save that stops the GIF would empty the
            // vector saveBytes is still reading.
            const std::vector<std::uint8_t> bytes = played_; // the save may stop the GIF
            setup_.saveBytes(bytes);
        }
    });
    connect(SpinLossy, &QSpinBox::valueChanged, this, [this](int value) {
        if (setup_.lossyChanged) {
            setup_.lossyChanged(value);
        }
    });
    connect(SpinMaxSize, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (setup_.maxBytesChanged) {
            // The value is rounded to whole kilobytes, then turned into bytes: 2.5 MB gives 2500,
            // which gives 2,500,000 bytes, and 0 stays 0, meaning no limit.
            setup_.maxBytesChanged(std::llround(value * 1000) * 1000);
        }
    });
}

TGifResultPanel::~TGifResultPanel() = default;

void TGifResultPanel::WordsChanged() {
    // Special texts live inside the spin boxes rather than in labels, so they are copied again
    // after the pack has set LabelWordOff.
    SpinMaxSize->setSpecialValueText(LabelWordOff->text());
    SpinLossy->setSpecialValueText(LabelWordOff->text());
}

bool TGifResultPanel::Playing() const {
    return movie_ != nullptr;
}

void TGifResultPanel::OptionsChanged() {
    std::optional<TJobRequest> request = setup_.request ? setup_.request() : std::nullopt;
    // stopGif resets converted_ before it calls OptionsChanged, so this nested call does not stop
    // the GIF a second time.
    if (converted_ && (!request || !converted_->job.SameGif(request->job))) {
        stopGif();
    }
    if (!request) {
        rest_.stop();
        estimateRunner_.Cancel();
        estimated_.reset();
        if (!Converting() && !Playing()) {
            // Say what is missing rather than stay blank.
            LabelEstimate->setText(LabelWordNoClip->text());
        }
        return;
    }
    // Nothing is done when the GIF would match the last estimate started, whether that estimate is
    // still running or has finished.
    if (estimated_ && estimated_->job.SameGif(request->job)) {
        return;
    }
    estimateRunner_.Cancel(); // a newer change cancels the older estimate
    estimated_ = std::move(request);
    if (!Converting() && !Playing()) {
        LabelEstimate->setText(LabelWordEstimating->text());
    }
    rest_.start();
}

void TGifResultPanel::startEstimate() {
    if (!estimated_) {
        return;
    }
    // The copy is sent, so estimated_ keeps its request for the SameGif check in later
    // OptionsChanged calls.
    TJobRequest request = *estimated_;
    request.kind = TJobKind::Estimate;
    estimateRunner_.Start(
        std::move(request), [this](const TJobResult& result) { estimateDone(result); },
        [this](const TProgressReport&, std::optional<std::int64_t>) {
            // The estimate's progress yields the label to the conversion's progress while a GIF is
            // being made.
            if (!Converting()) {
                LabelEstimate->setText(LabelWordEstimating->text() +
                                       QString(" %1%").arg(estimateRunner_.Percent()));
            }
        });
}

void TGifResultPanel::estimateDone(const TJobResult& result) {
    if (Converting() || Playing()) {
        return; // the exact figures are on show
    }
    if (result.status == TJobResult::Status::Done && result.estimate) {
        LabelEstimate->setText(figuresText(*result.estimate, LabelWordFrames->text(),
                                           LabelWordFrame->text(), locale()));
    } else {
        // A failed or cancelled estimate shows the job's error text instead of figures.
        LabelEstimate->setText(QString::fromStdString(result.error));
    }
}

void TGifResultPanel::BtnPlayGifClick() {
    // The same button starts the conversion, cancels it while it runs, and stops playback.
    if (Converting() || Playing()) {
        stopGif();
        return;
    }
    std::optional<TJobRequest> request = setup_.request ? setup_.request() : std::nullopt;
    if (!request) {
        LabelEstimate->setText(LabelWordNoClip->text());
        return;
    }
    request->kind = TJobKind::Convert;
    converted_ = request;
    // The caption is kept before it becomes Cancel, so playCaption can put it back later.
    playText_ = BtnPlayGif->text(); // in the language of the window
    // The estimate of the same options is not needed any more.
    estimateRunner_.Cancel();
    // Recording the request as estimated keeps OptionsChanged with unchanged options from starting
    // an estimate during the conversion.
    estimated_ = request;
    rest_.stop();
    BtnPlayGif->setText(LabelWordCancel->text());
    convertRunner_.Start(
        std::move(*request), [this](TJobResult result) { convertDone(std::move(result)); },
        [this](const TProgressReport&, std::optional<std::int64_t>) {
            LabelEstimate->setText(LabelWordMaking->text() +
                                   QString(" %1%").arg(convertRunner_.Percent()));
        });
}

void TGifResultPanel::convertDone(TJobResult result) {
    if (result.status != TJobResult::Status::Done) {
        converted_.reset();
        BtnPlayGif->setText(playCaption());
        LabelEstimate->setText(QString::fromStdString(result.error));
        return;
    }
    played_ = std::move(result.bytes);
    // The figures are counted from the made bytes, so they are exact and carry no ± part.
    const TSizeEstimate figures = ExactGifFigures(played_);
    LabelEstimate->setText(
        locale().toString(figures.bytes) + " " + LabelWordBytes->text() + " = " +
        figuresText(figures, LabelWordFrames->text(), LabelWordFrame->text(), locale()));
    movieBytes_ = QByteArray(reinterpret_cast<const char*>(played_.data()),
                             static_cast<qsizetype>(played_.size()));
    // The buffer reads movieBytes_ and the movie reads the buffer, so both must live at least as
    // long as the movie.
    movieBuffer_ = std::make_unique<QBuffer>(&movieBytes_);
    movieBuffer_->open(QIODevice::ReadOnly);
    movie_ = std::make_unique<QMovie>(movieBuffer_.get(), QByteArray("gif"));
    connect(movie_.get(), &QMovie::frameChanged, this, [this] {
        if (movie_ && setup_.showFrame) {
            setup_.showFrame(movie_->currentImage());
        }
    });
    movie_->start();
    BtnPlayGif->setText(LabelWordStop->text());
    BtnSaveThis->setEnabled(true);
}

void TGifResultPanel::stopGif() {
    // This is read before movie_ is reset, because Playing tests movie_.
    const bool wasPlaying = Playing();
    convertRunner_.Cancel();
    if (movie_) {
        movie_->stop();
    }
    // The movie goes first, then the buffer, then the bytes, which is the reverse of the order
    // they depend on each other.
    movie_.reset();
    movieBuffer_.reset();
    movieBytes_.clear();
    played_.clear();
    converted_.reset();
    BtnSaveThis->setEnabled(false);
    BtnPlayGif->setText(playCaption());
    LabelEstimate->clear();
    // The estimate of the options in force comes again.
    estimated_.reset();
    // The empty picture is sent only after real playback, telling the window that the GIF has
    // stopped.
    if (wasPlaying && setup_.showFrame) {
        setup_.showFrame(QImage());
    }
    OptionsChanged();
}

QString TGifResultPanel::playCaption() const {
    // playText_ stays empty until the first Play GIF click; until then the button still shows its
    // own caption.
    return playText_.isEmpty() ? BtnPlayGif->text() : playText_;
}

} // namespace lumaroll
