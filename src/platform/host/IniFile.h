#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmora {

// A configuration text in the INI style of Samba, Kerberos and SSSD: "[section]" lines and
// "name = value" settings; "#" and ";" begin comments. Section and setting names compare
// without regard to case.
class IniFile {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;  // names in lower case
  struct Section {
    std::string name;  // as written
    Settings settings;
  };

  static IniFile FromText(const std::string& text);

  const std::vector<Section>& Sections() const { return sections_; }
  // The first value of a setting in a section, "" when there is none.
  std::string Value(const std::string& section, const std::string& name) const;
  static std::string Value(const Settings& settings, const std::string& name);

 private:
  std::vector<Section> sections_;
};

}  // namespace velmora
