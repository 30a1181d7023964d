// A few worker threads that share numbered items of work with the thread that hands them out.
// The pool decides only who runs an item, never what it computes: as long as each item writes
// data no other item touches, results are the same for any number of threads. Callbacks that
// must stay on the calling thread (progress frames) run there, in item order.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
public:
    // `threads` counts the calling thread: a pool of one thread (or zero) has no workers and
    // runs every item on the caller.
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The calling thread plus the workers.
    unsigned Threads() const { return static_cast<unsigned>(workers.size()) + 1; }

    // Runs work(k) for every k in [0, count) on the workers and the calling thread, items being
    // claimed in rising order, and returns when all have finished. beforeItem(k), when given,
    // runs on the calling thread for k = 0, 1, ... count - 1 in turn, each once every item
    // before k has finished; with no workers it runs just before work(k). A call made while
    // the pool is busy for this thread (from inside an item or a beforeItem) runs on the
    // calling thread alone. The first exception an item or beforeItem throws is rethrown once
    // every item already started has finished; items not yet claimed by then are skipped.
    void ForEach(int count, const std::function<void(int)>& work, const std::function<void(int)>& beforeItem = {});

private:
    struct Job;
    void WorkerLoop();
    void RunItems(Job& job);
    void RunSerially(int count, const std::function<void(int)>& work, const std::function<void(int)>& beforeItem);

    std::vector<std::thread> workers;
    std::mutex callMutex;          // one ForEach at a time
    std::mutex stateMutex;         // guards the four below
    std::condition_variable wake;  // a job was posted, or the pool is stopping
    std::condition_variable idle;  // the last busy worker left the job
    Job* job = nullptr;
    unsigned generation = 0;
    unsigned busyWorkers = 0;
    bool stopping = false;
};

// The process's pool, one thread per hardware thread, made on first use and joined at exit.
ThreadPool& SharedThreadPool();
