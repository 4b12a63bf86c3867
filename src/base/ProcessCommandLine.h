#pragma once

#include <string>
#include <vector>

namespace velmora {

// The arguments of this process after the program name, as one command line.
std::string ProcessCommandLine();

// Joins arguments into one command line that the tokenizer splits back into the same words:
// an argument that is empty or holds a space, "=" or a double quote is quoted, its quotes doubled.
std::string JoinArguments(const std::vector<std::string>& arguments);

}  // namespace velmora
