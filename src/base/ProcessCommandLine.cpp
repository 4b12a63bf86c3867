#include "base/ProcessCommandLine.h"

#include "base/ThisProcess.h"

namespace velmora {
namespace {

// A word without spaces, "=" or quotes stays bare. Others are wrapped with doubled quotes: say
// "hi" becomes "say ""hi""", and an empty argument becomes "".
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" =\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  for (const char c : argument) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

}  // namespace

std::string ProcessCommandLine() {
  return JoinArguments(ThisProcess::Arguments());
}

// Joins arguments with single spaces between them.
std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += Quoted(argument);
  }
  return line;
}

}  // namespace velmora
