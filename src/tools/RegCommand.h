#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/HostFileSystem.h"
#include "platform/registry/Registry.h"

namespace velmora {

// "reg query|add|delete|export" over the machine's registry, with the syntax, messages and exit
// codes of the Windows command (0 success, 1 failure), for support staff and scripts.
class RegCommand {
 public:
  // Exported files are written to `files`.
  explicit RegCommand(Registry& registry, HostFileSystem& files = HostFileSystem::Host())
      : registry_(registry), files_(files) {}

  // `arguments` start with the operation ("query", "add", ...). Questions ("overwrite?") are
  // read from `in`; /f answers them in advance.
  int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
          std::ostream& err);

 private:
  struct Options;

  int Query(const Options& options, std::ostream& out, std::ostream& err);
  int Add(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
  int Delete(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);
  int Export(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);

  void QueryKey(int32_t root, const std::string& rootName, const std::string& path,
                const Options& options, std::ostream& out, size_t& matches);
  // Appends the key and everything below it; 0, or the first code other than "no more items"
  // of reading it.
  int32_t ExportKey(int32_t root, const std::string& rootName, const std::string& path,
                    std::string& text);

  Registry& registry_;
  HostFileSystem& files_;
};

}  // namespace velmora
