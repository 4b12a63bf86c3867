#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "PreviewHelper.h"

namespace velmora::server {

class Submissions;

// Makes the previews of stored bitmaps after their posts were answered, one at a time, so that
// pictures never hold up a post. What waits is kept in the index ("waiting", with the instance
// that took it): a start takes up again what its own instance, or none, left waiting.
class PreviewQueue {
 public:
  PreviewQueue(Submissions& store, PreviewHelper::Limits limits,
               const std::string& program = PreviewHelper::BesideThisProgram());
  // Ends the preview at work (it waits for the next start) and the queue.
  ~PreviewQueue();
  PreviewQueue(const PreviewQueue&) = delete;
  PreviewQueue& operator=(const PreviewQueue&) = delete;

  // A stored bitmap whose preview waits.
  void Add(int64_t number);
  // Returns once nothing waits any more; for tests and tools.
  void Drain();

 private:
  void Work();

  Submissions& store_;
  PreviewHelper helper_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable idle_;
  std::deque<int64_t> waiting_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace velmora::server
