/*
 * Parses an INI-style text line by line into sections kept in file order, each holding its
 * settings in file order, and looks values up by case-folded section and setting names.
 */
#include "platform/host/IniFile.h"

#include <sstream>

#include "base/TextCompare.h"
#include "base/Trim.h"

namespace velmora {

IniFile IniFile::FromText(const std::string& text) {
  IniFile file;
  std::istringstream lines(text);
  std::string raw;
  while (std::getline(lines, raw)) {
    const std::string_view line = Trim(raw, " \t\r");
    // Only whole-line comments are skipped; a ';' after a value stays part of that value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      file.sections_.push_back({std::string(Trim(line.substr(1, line.size() - 2), " \t")), {}});
    } else if (const size_t equals = line.find('=');
               equals != std::string_view::npos && !file.sections_.empty()) {
      file.sections_.back().settings.emplace_back(
          FoldCase(Trim(line.substr(0, equals), " \t")),
          std::string(Trim(line.substr(equals + 1), " \t")));
    }
  }
  return file;
}

// Every section with the wanted name is searched in order; an empty value counts as none, so a
// later section of the same name may still supply one.
std::string IniFile::Value(const std::string& section, const std::string& name) const {
  const std::string wanted = FoldCase(section);
  for (const auto& candidate : sections_) {
    if (FoldCase(candidate.name) != wanted) continue;
    if (std::string value = Value(candidate.settings, name); !value.empty()) return value;
  }
  return {};
}

std::string IniFile::Value(const Settings& settings, const std::string& name) {
  const std::string wanted = FoldCase(name);
  for (const auto& [key, value] : settings) {
    if (key == wanted) return value;
  }
  return {};
}

}  // namespace velmora
