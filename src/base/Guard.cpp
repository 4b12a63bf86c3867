/*
 * Turns a caught failure into an error number, description and source with FactsOf. HandleFailure
 * passes these to modErrorService::ReportError, and ActOn maps the answer onto the retry loop in
 * Do. A termination request with no owner callback is thrown on. With a callback, the owner's
 * event is raised and the failure is still reported.
 */
#include "base/Guard.h"

#include <new>
#include <stdexcept>

#include "base/TerminateRequest.h"
#include "base/VbError.h"
#include "base/modErrorService.h"

namespace velmora {
namespace {

struct Facts {
  int32_t number = 0;
  std::string description;
  std::string source;
  int32_t lastDllError = 0;
};

Facts FactsOf(std::exception_ptr failure, const std::string& project) {
  try {
    // The catch order runs from most to least specific: out_of_range is caught before
    // std::exception, so it maps to SubscriptOutOfRange.
    std::rethrow_exception(failure);
  } catch (const TerminateRequest& request) {
    return {TerminateRequest::Number, TerminateRequest::Description, request.Source()};
  } catch (const VbError& error) {
    return {error.Number(), error.Description(), error.Source(), error.LastDllError()};
  } catch (const std::bad_alloc&) {
    return {vbErr::OutOfMemory, "Out of memory", project};
  } catch (const std::out_of_range& error) {
    return {vbErr::SubscriptOutOfRange, error.what(), project};
  } catch (const std::exception& error) {
    return {vbErr::InvalidCall, error.what(), project};
  } catch (...) {
    return {vbErr::InternalError, "Internal error", project};
  }
}

}  // namespace

Guard::Guard(std::string component, std::string routine, std::string project)
    : component_(std::move(component)),
      routine_(std::move(routine)),
      project_(std::move(project)) {}

bool Guard::HandleFailure(std::exception_ptr failure) {
  Facts facts = FactsOf(failure, project_);
  if (facts.number == TerminateRequest::Number) {
    if (!pleaseTerminate_) throw TerminateRequest(facts.source);
    pleaseTerminate_();
  }
  int32_t line = 0;
  const int answer =
      modErrorService::ReportError(facts.number, facts.description, line, facts.lastDllError,
                                   facts.source, component_, routine_, extra_);
  return ActOn(answer);
}

// Retry runs the step again. Resume makes Do return false while the routine goes on. Terminate and
// any other answer leave the routine, including when the owner's callback returns.
bool Guard::ActOn(int answer) {
  switch (answer) {
    case modErrorService::Retry:
      return true;
    case modErrorService::Resume:
      return false;
    case modErrorService::Terminate:
      RaiseTermination();
      break;
    default:
      break;
  }
  left_ = true;
  return false;
}

void Guard::RaiseTermination() {
  if (!pleaseTerminate_) throw TerminateRequest(project_ + "." + component_);
  pleaseTerminate_();
}

}  // namespace velmora
