/*
 * A fixed pool of threads takes tasks from a shared queue in FIFO order under one mutex. Each
 * finished task raises a counter and signals a second condition variable, so an owner can poll
 * Finished() and block in WaitForFinish().
 */
#include "convert/threads/WorkerPool.h"

#include <algorithm>

namespace lumaroll {

WorkerPool::WorkerPool(int threads, const std::function<void()>& init) {
    // Zero or negative counts still start one worker.
    const int count = std::max(threads, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // init is captured by value, so each thread runs its own copy.
        workers_.emplace_back([this, init] { run(init); });
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear(); // their futures report a broken promise, if anyone asks
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

int WorkerPool::MachineThreads() {
    // hardware_concurrency() may report 0 when unknown; the clamp turns that into 1 and caps large
    // machines at 64.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

std::uint64_t WorkerPool::Finished() {
    const std::lock_guard lock(mutex_);
    return finishedCount_;
}

void WorkerPool::WaitForFinish(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate skips spurious wakeups. On timeout it returns quietly, so callers read
    // Finished() again.
    finished_.wait_for(lock, timeout, [&] { return finishedCount_ > seen; });
}

void WorkerPool::run(const std::function<void()>& init) {
    if (init) {
        init();
    }
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // stop_ wins over a non-empty queue, so queued tasks are abandoned at shutdown.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task(); // a packaged task: exceptions go to its future
        {
            const std::lock_guard lock(mutex_);
            // The count is raised under the lock before notifying, so a waiter's predicate always
            // sees the new value.
            ++finishedCount_;
        }
        finished_.notify_all();
    }
}

} // namespace lumaroll
