#pragma once

#include <string>

#include "Submissions.h"

namespace velmora::testing {

// A report submission with the given text and nothing else.
inline server::Submissions::Submission ReportSubmission(const std::string& text) {
  server::Submissions::Submission submission;
  submission.kind = "report";
  submission.maxContentBytes = text.size();
  submission.content = [text](const server::Submissions::Writer& write) { write(text); };
  return submission;
}

}  // namespace velmora::testing
