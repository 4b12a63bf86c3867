#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// What the host tells of this process. The helpers at the bottom of the tree cannot ask the
// host themselves, so each program installs its host's answers at start; until then every
// answer is empty (or 0).
class ThisProcess {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    virtual std::string ProgramPath() const = 0;
    // The arguments after the program name.
    virtual std::vector<std::string> Arguments() const = 0;
    virtual uint32_t ProcessId() const = 0;
    virtual uint32_t ThreadId() const = 0;
  };

  // The source must live as long as the program; nullptr uninstalls it.
  static void Install(const Source* source);

  static std::string ProgramPath();
  static std::vector<std::string> Arguments();
  static uint32_t ProcessId();
  static uint32_t ThreadId();
};

}  // namespace velmora
