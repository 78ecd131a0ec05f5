#pragma once

#include "convert/jobs/BackgroundJob.h"
#include "convert/jobs/TimeLeft.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumaroll {

// A window's job in the background, seen from the window's thread: Start
// replaces (and so cancels) the job before; the result comes to `finished`
// on the window's thread, unless the job was replaced or cancelled first or
// the runner is gone. While it runs, `progress` is told its report and the
// time left a few times a second.
class TJobRunner : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(TJobResult result)>;
    using Progress =
        std::function<void(const TProgressReport& report, std::optional<std::int64_t> secondsLeft)>;

    explicit TJobRunner(QObject* parent = nullptr, int pollMs = 100);
    ~TJobRunner() override;
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;

    void Start(TJobRequest request, Finished finished, Progress progress = {});
    // The running job stops at its next report (a save leaves no file); its
    // result never comes.
    void Cancel();
    bool Running() const { return job_ != nullptr; }
    // How far the running job is, 0 ... 100 (0 when none).
    int Percent() const { return job_ ? job_->Percent() : 0; }

private:
    void poll();

    std::unique_ptr<TBackgroundJob> job_;
    int generation_ = 0; // tells the running job's result from an earlier one's
    Progress progress_;
    QTimer poll_;
    QElapsedTimer clock_;
    TTimeLeft timeLeft_;
};

} // namespace lumaroll
