/*
 * Keeps preview numbers in a deque that a single worker thread drains one at a time, all under one
 * mutex. The constructor fills the deque from the store's waiting previews, and `Add` appends to
 * it. `Work` claims each number, has the helper make the preview, and records the outcome. `Drain`
 * sleeps on `idle_` until the deque is empty and the worker is not busy. The destructor sets
 * `stopping_`, ends the helper's current run, wakes the worker and joins it.
 */
#include "PreviewQueue.h"

#include "Submissions.h"

namespace velmora::server {

PreviewQueue::PreviewQueue(Submissions& store, PreviewHelper::Limits limits,
                           const std::string& program)
    : store_(store), helper_(program, limits) {
  // The deque is filled before the worker thread exists, so no lock is needed here.
  for (const int64_t number : store_.WaitingPreviews()) waiting_.push_back(number);
  worker_ = std::thread([this] { Work(); });
}

PreviewQueue::~PreviewQueue() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Without this the join could wait out a helper's whole wall-time limit. The helper's Failed
  // outcome under Stopping is then left unrecorded.
  helper_.Stop();
  ready_.notify_all();
  worker_.join();
}

void PreviewQueue::Add(int64_t number) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(number);
  }
  ready_.notify_one();
}

void PreviewQueue::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (waiting_.empty() && !busy_); });
}

void PreviewQueue::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // Numbers still queued are dropped here; the index still has them waiting.
    if (stopping_) break;
    const int64_t number = waiting_.front();
    waiting_.pop_front();
    busy_ = true;
    // Claiming and making run unlocked, so Add and Drain never wait on a picture.
    lock.unlock();
    try {
      if (const auto bitmap = store_.ClaimPreview(number)) {
        const auto outcome =
            helper_.Make(*bitmap, Submissions::PreviewName(*bitmap), store_.UnfinishedFolder());
        // One given up at the stop waits for the next start.
        if (!(outcome == PreviewHelper::Outcome::Failed && helper_.Stopping())) {
          store_.FinishPreview(number, PreviewHelper::Name(outcome));
        }
      }
    } catch (const std::exception&) {
      // The index failed: the preview stays waiting for the next start.
    }
    lock.lock();
    busy_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
  // Wakes Drain callers after a stop; their predicate holds through `stopping_`.
  idle_.notify_all();
}

}  // namespace velmora::server
