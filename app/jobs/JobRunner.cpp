#include "app/jobs/JobRunner.h"

namespace lumaroll {

TJobRunner::TJobRunner(QObject* parent, int pollMs) : QObject(parent) {
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &TJobRunner::poll);
}

TJobRunner::~TJobRunner() {
    // The job first: its thread may still post to this runner.
    Cancel();
}

void TJobRunner::Start(TJobRequest request, Finished finished, Progress progress) {
    Cancel();
    const int generation = generation_;
    progress_ = std::move(progress);
    timeLeft_.Reset();
    clock_.start();
    job_ = std::make_unique<TBackgroundJob>(
        std::move(request), [this, generation, finished = std::move(finished)](TJobResult result) {
            // On the job's thread: the result goes over to the runner's.
            QMetaObject::invokeMethod(
                this,
                [this, generation, finished, result = std::move(result)]() mutable {
                    if (generation != generation_) {
                        return; // replaced or cancelled meanwhile
                    }
                    poll_.stop();
                    job_.reset();
                    ++generation_;
                    finished(std::move(result));
                },
                Qt::QueuedConnection);
        });
    poll();
    poll_.start();
}

void TJobRunner::Cancel() {
    poll_.stop();
    ++generation_;
    if (job_) {
        job_->Cancel();
        job_.reset(); // waits for its thread, which stops at its next report
    }
}

void TJobRunner::poll() {
    if (!job_ || !progress_) {
        return;
    }
    const TProgressReport report = job_->Progress();
    progress_(report, timeLeft_.Update(report, clock_.elapsed()));
}

} // namespace lumaroll
