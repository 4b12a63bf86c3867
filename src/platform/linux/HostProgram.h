#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Runs a host program (no shell) with `input` on its standard input; its standard output goes
// to `output` when given, its standard error nowhere. The exit code, or -1 when it could not
// run. A program that stops reading early does not end this process.
int RunHostProgram(const std::vector<std::string>& arguments, std::string_view input,
                   std::string* output);

}  // namespace velmora
