#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumaroll {

// A fixed set of worker threads running tasks in the order they were
// handed in. Each finished task bumps a counter the owner can wait on, so
// one thread can keep several pipelines of results moving. Destroying the
// pool drops the tasks not yet started and waits for the running ones.
class WorkerPool {
public:
    // threads: at least 1; init runs first on every worker thread.
    explicit WorkerPool(int threads, const std::function<void()>& init = nullptr);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()); }

    // Runs task on a worker; its result (or exception) comes through the future.
    template <typename F>
    auto Submit(F task) -> std::future<decltype(task())> {
        using Result = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        {
            const std::lock_guard lock(mutex_);
            queue_.emplace_back([packaged] { (*packaged)(); });
        }
        wake_.notify_one();
        return result;
    }

    // How many tasks have finished so far.
    std::uint64_t Finished();
    // Waits until more than `seen` tasks have finished, or for timeout.
    void WaitForFinish(std::uint64_t seen, std::chrono::milliseconds timeout);

    // The number of threads that suits this machine.
    static int MachineThreads();

private:
    void run(const std::function<void()>& init);

    std::mutex mutex_;
    std::condition_variable wake_;     // a task was queued, or stop
    std::condition_variable finished_; // a task finished
    std::deque<std::function<void()>> queue_;
    std::uint64_t finishedCount_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace lumaroll
