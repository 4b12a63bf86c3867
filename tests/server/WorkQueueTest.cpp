#include "WorkQueue.h"

#include <gtest/gtest.h>

#include <future>

namespace velmora::server {
namespace {

using namespace std::chrono_literals;

// One worker held by a job: the queue takes as many more as it may hold and refuses the next;
// those that waited past the deadline run as late, in order.
TEST(WorkQueue, BoundedAndWithADeadline) {
  WorkQueue queue(1, 2, 50ms);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> holding;
  std::vector<std::string> runs;
  std::mutex lock;
  const auto note = [&](const std::string& what) {
    const std::lock_guard guard(lock);
    runs.push_back(what);
  };
  ASSERT_TRUE(queue.Submit([&](bool) {
    note("first");
    holding.set_value();
    released.wait();
  }));
  holding.get_future().wait();
  EXPECT_TRUE(queue.Submit([&](bool late) { note(late ? "second late" : "second"); }));
  EXPECT_TRUE(queue.Submit([&](bool late) { note(late ? "third late" : "third"); }));
  EXPECT_FALSE(queue.Submit([&](bool) { note("refused ran"); }));
  std::this_thread::sleep_for(100ms);  // past the deadline
  release.set_value();
  queue.Close();
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second late", "third late"}));
  EXPECT_FALSE(queue.Submit([](bool) {}));
}

// A job that fails does not take its worker with it.
TEST(WorkQueue, AFailingJobLeavesTheWorker) {
  WorkQueue queue(1, 10, 60s);
  std::promise<bool> done;
  ASSERT_TRUE(queue.Submit([](bool) { throw std::runtime_error("fails"); }));
  ASSERT_TRUE(queue.Submit([&done](bool late) { done.set_value(late); }));
  EXPECT_FALSE(done.get_future().get());
}

}  // namespace
}  // namespace velmora::server
