#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::server {

// Work that waits (for the disk, for a signing) runs on workers of its own instead of the
// server's event threads. Jobs are taken in order; a full queue takes no more, and a job that
// waited past the deadline is run as late, so that it answers at once instead of working.
class WorkQueue {
 public:
  using Clock = std::chrono::steady_clock;
  using Job = std::function<void(bool late)>;

  WorkQueue(size_t workers, size_t capacity, std::chrono::milliseconds deadline);
  // Runs what still waits as late, then ends the workers.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False when the queue is full or closed: the job is not run.
  bool Submit(Job job);
  // Takes no more jobs; those waiting run as late; returns when all have run.
  void Close();

 private:
  struct Waiting {
    Job job;
    Clock::time_point since;
  };
  void Work();

  const size_t capacity_;
  const std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable idle_;
  std::deque<Waiting> waiting_;
  size_t running_ = 0;
  bool closing_ = false;
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace velmora::server
