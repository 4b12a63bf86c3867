#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace velmora {

// The uniform error handler of one routine. Each fallible statement runs as a step; a failing
// step is handed to the error service, whose answer decides whether the routine resumes with
// its next statement or is left with its default result.
//
// A module or window guard passes the termination request on to its caller untouched. A class
// guard raises its owner's PleaseTerminate event instead, so the request never crosses a class
// boundary as an exception.
class Guard {
 public:
  // For modules and windows. `project` names the library a shared module comes from.
  Guard(std::string component, std::string routine, std::string project = "VelmoraST");

  // For classes: `owner->Events.PleaseTerminate` is raised on a termination request.
  template <class Owner>
  requires requires(Owner* owner) { owner->Events.PleaseTerminate; }
  Guard(std::string component, std::string routine, Owner* owner)
      : Guard(std::move(component), std::move(routine)) {
    pleaseTerminate_ = [owner] {
      if (owner->Events.PleaseTerminate) owner->Events.PleaseTerminate();
    };
  }

  // Runs the step unless the routine was left. True when it ran without failure.
  template <class Step>
  bool Do(Step&& step) {
    while (!left_) {
      try {
        step();
        return true;
      } catch (...) {
        if (!HandleFailure(std::current_exception())) return false;
      }
    }
    return false;
  }

  // Evaluates a branch condition. A failing condition answered "resume" enters the block.
  template <class Condition>
  bool If(Condition&& condition) {
    bool result = false;
    const bool failed = !Do([&] { result = condition(); });
    return failed ? !left_ : result;
  }

  // True once the routine was left; it then returns its default result.
  bool Left() const { return left_; }

  // The one piece of context a routine logs with its failures (a file path, say).
  void SetExtra(std::string extra) { extra_ = std::move(extra); }

 private:
  // Logs the failure and acts on the answer. True when the step is to run again.
  bool HandleFailure(std::exception_ptr failure);
  bool ActOn(int answer);
  void RaiseTermination();

  std::string component_;
  std::string routine_;
  std::string project_;
  std::string extra_;
  std::function<void()> pleaseTerminate_;
  bool left_ = false;
};

}  // namespace velmora
