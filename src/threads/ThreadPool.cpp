// The pool's workers wait on a condition variable for a job; a job hands out item numbers from
// one atomic counter, and marks each item done so the caller can report progress in order.
#include "threads/ThreadPool.h"

#include <atomic>
#include <exception>
#include <memory>

namespace {

// Set while a thread works for a pool, so that a nested ForEach runs inline instead of waiting
// for workers that may be waiting for it.
thread_local bool insidePool = false;

class InsidePool {
public:
    InsidePool() : previous(insidePool) { insidePool = true; }
    ~InsidePool() { insidePool = previous; }
    InsidePool(const InsidePool&) = delete;
    InsidePool& operator=(const InsidePool&) = delete;

private:
    bool previous;
};

}  // namespace

struct ThreadPool::Job {
    Job(int count, const std::function<void(int)>& work)
        : count(count), work(work), done(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count)))
    {
    }

    void Fail(std::exception_ptr failure)
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error)
            error = std::move(failure);
        // Items not claimed yet are skipped, and so are the reports still due.
        next.store(count);
        failed.store(true, std::memory_order_release);
    }

    void Run(int k)
    {
        try {
            work(k);
        } catch (...) {
            Fail(std::current_exception());
        }
        done[static_cast<size_t>(k)].store(true, std::memory_order_release);
        finished.fetch_add(1, std::memory_order_acq_rel);
        finished.notify_all();
    }

    const int count;
    const std::function<void(int)>& work;
    std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::atomic<int> finished{0};
    std::mutex errorMutex;
    std::exception_ptr error;
};

ThreadPool::ThreadPool(unsigned threads)
{
    for (unsigned k = 1; k < threads; ++k)
        workers.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void ThreadPool::WorkerLoop()
{
    InsidePool inside;
    unsigned seen = 0;
    for (;;) {
        Job* current = nullptr;
        {
            std::unique_lock<std::mutex> lock(stateMutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            current = job;
            if (!current)
                continue;
            ++busyWorkers;
        }
        RunItems(*current);
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (--busyWorkers == 0)
                idle.notify_all();
        }
    }
}

void ThreadPool::RunItems(Job& current)
{
    for (int k = current.next.fetch_add(1); k < current.count; k = current.next.fetch_add(1))
        current.Run(k);
}

void ThreadPool::RunSerially(int count, const std::function<void(int)>& work,
                             const std::function<void(int)>& beforeItem)
{
    for (int k = 0; k < count; ++k) {
        if (beforeItem)
            beforeItem(k);
        work(k);
    }
}

void ThreadPool::ForEach(int count, const std::function<void(int)>& work, const std::function<void(int)>& beforeItem)
{
    if (count <= 0)
        return;
    if (workers.empty() || insidePool || count == 1) {
        InsidePool inside;
        RunSerially(count, work, beforeItem);
        return;
    }
    std::lock_guard<std::mutex> call(callMutex);
    InsidePool inside;
    if (beforeItem)
        beforeItem(0);
    Job current(count, work);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        job = &current;
        ++generation;
    }
    wake.notify_all();

    // Report what is ready, else take an item, else wait for the next report to become due.
    int reported = beforeItem ? 1 : count;
    for (;;) {
        if (current.failed.load(std::memory_order_acquire))
            reported = count;
        try {
            while (reported < count && current.done[static_cast<size_t>(reported - 1)].load(std::memory_order_acquire))
                beforeItem(reported++);
        } catch (...) {
            current.Fail(std::current_exception());
            reported = count;
        }
        const int k = current.next.fetch_add(1);
        if (k < count) {
            current.Run(k);
            continue;
        }
        if (reported == count)
            break;
        const int seenFinished = current.finished.load(std::memory_order_acquire);
        if (!current.done[static_cast<size_t>(reported - 1)].load(std::memory_order_acquire))
            current.finished.wait(seenFinished, std::memory_order_acquire);
    }

    {
        std::unique_lock<std::mutex> lock(stateMutex);
        job = nullptr;
        idle.wait(lock, [&] { return busyWorkers == 0; });
    }
    // Every worker has left the job, so every claimed item has finished.
    if (current.error)
        std::rethrow_exception(current.error);
}

ThreadPool& SharedThreadPool()
{
    static ThreadPool pool(std::thread::hardware_concurrency());
    return pool;
}
