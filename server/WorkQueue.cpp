/*
 * Runs submitted jobs on a fixed set of worker threads that share one mutex-guarded deque. Submit
 * appends a job with its arrival time and wakes one worker; each worker takes the oldest job, runs
 * it unlocked and counts it in running_ meanwhile. Close stops intake and blocks until the deque
 * is empty and nothing runs. The destructor then sets ending_, so the idle workers return and can
 * be joined.
 */
#include "WorkQueue.h"

namespace velmora::server {

WorkQueue::WorkQueue(size_t workers, size_t capacity, std::chrono::milliseconds deadline)
    : capacity_(capacity), deadline_(deadline) {
  for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

WorkQueue::~WorkQueue() {
  Close();
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool WorkQueue::Submit(Job job) {
  {
    const std::lock_guard lock(mutex_);
    if (closing_ || waiting_.size() >= capacity_) return false;
    waiting_.push_back({std::move(job), Clock::now()});
  }
  ready_.notify_one();
  return true;
}

void WorkQueue::Close() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  ready_.notify_all();
  idle_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
}

void WorkQueue::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ready_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    // The deque is empty here only when ending_ woke the worker, so it exits only after every job
    // has been taken.
    if (waiting_.empty()) return;
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    // A job runs as late when the queue is closing or it waited longer than deadline_: with a 500
    // ms deadline, a job queued at 0 and taken at 600 ms runs late.
    const bool late = closing_ || Clock::now() - next.since > deadline_;
    lock.unlock();
    try {
      next.job(late);
    } catch (...) {
      // A job answers for itself; one that fails must not end its worker.
    }
    lock.lock();
    --running_;
    if (waiting_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace velmora::server
