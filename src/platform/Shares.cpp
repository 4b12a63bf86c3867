/*
 * Lists, adds and deletes Samba user shares by running the net program's usershare commands and by
 * reading the Samba configuration file. Net is the one route to the program: it spawns the program
 * with the optional "-s" file, captures its standard output through a pipe and returns its exit
 * status. List merges the sections of "usershare info" output with the shares defined in the file,
 * and turns each host path into a Windows path through the shared PathMap. Add and Delete turn
 * failures into the class's error codes, and EnumShares answers only for the local machine.
 */
#include "platform/Shares.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/TextCompare.h"

extern char** environ;

namespace velmora {
namespace {

// Strips blanks and tabs at both ends and a carriage return at the end, so "  path = x\r" becomes
// "path = x". A line of only "\r" also ends up empty, because the unsigned length npos - 0 + 1
// wraps to 0.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Sections of an INI-like text with their "name = value" settings.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Sections(
    std::istream& text) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
  std::string line;
  while (std::getline(text, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A header opens a new section even when its name repeats, so one name can appear twice in
      // the result.
      sections.push_back({Trimmed(line.substr(1, line.size() - 2)), {}});
    } else if (const size_t equals = line.find('=');
               equals != std::string::npos && !sections.empty()) {
      // Settings before the first header are dropped. Only the key is case-folded, so callers look
      // keys up in folded form such as "path", while values keep their spelling. Text after the
      // first "=" stays in the value, so "a = b=c" gives "b=c".
      sections.back().second.emplace_back(FoldCase(Trimmed(line.substr(0, equals))),
                                          Trimmed(line.substr(equals + 1)));
    }
  }
  return sections;
}

std::string Setting(const std::vector<std::pair<std::string, std::string>>& settings,
                    const std::string& name) {
  // The first setting of that name wins, and a missing setting gives the same "" as an empty
  // value.
  for (const auto& [key, value] : settings) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

Shares::Shares(const PathMap& paths, std::string sambaConfig, std::string netProgram)
    : paths_(paths), sambaConfig_(std::move(sambaConfig)), net_(std::move(netProgram)) {}

bool Shares::SambaInstalled() const {
  // Checks only that the configured program file is executable; the server itself is not asked.
  return access(net_.c_str(), X_OK) == 0;
}

std::string Shares::ConfigPath() const {
  return sambaConfig_.empty() ? "/etc/samba/smb.conf" : sambaConfig_;
}

int Shares::Net(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<std::string> words = {net_};
  if (!sambaConfig_.empty()) words.insert(words.end(), {"-s", sambaConfig_});
  words.push_back("usershare");
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into `words`, which outlives the spawn call.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its standard output into the pipe and does not keep the read end. Stdin and
  // stderr go to /dev/null, so the child can neither wait for input nor write to the tool's
  // terminal.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  // posix_spawn does not search PATH, so net_ must be a path to the program.
  const int spawned = posix_spawn(&child, net_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end before reading, otherwise read would never see end of file.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  // All output is read before waitpid, so a child that writes more than the pipe holds is not left
  // blocked.
  for (ssize_t got; spawned == 0 && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  // -1 covers a failed pipe, a failed spawn and a child that did not exit normally alike.
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<ShareInfo> Shares::List() const {
  std::vector<ShareInfo> shares;
  // Without the program, even the shares defined in the configuration file are not listed.
  if (!SambaInstalled()) return shares;
  const auto add = [&](const std::string& name, const std::string& path,
                       const std::string& remark) {
    ShareInfo share;
    share.NetName = name;
    share.Remark = remark;
    // A share whose host path lies under no drive gets an empty Path.
    share.Path = paths_.ToWindows(path).value_or("");
    shares.push_back(share);
  };
  std::string output;
  if (Net({"info"}, &output) == 0) {
    std::istringstream text(output);
    for (const auto& [name, settings] : Sections(text)) {
      add(name, Setting(settings, "path"), Setting(settings, "comment"));
    }
  }
  // A file that cannot be opened yields no sections. Shares from the two sources are not merged by
  // name.
  std::ifstream config(ConfigPath());
  for (const auto& [name, settings] : Sections(config)) {
    const std::string folded = FoldCase(name);
    // Skips Samba's special sections, compared without regard to case, and every section that has
    // no path.
    if (folded == "global" || folded == "homes" || folded == "printers" || folded == "print$" ||
        Setting(settings, "path").empty()) {
      continue;
    }
    add(name, Setting(settings, "path"), Setting(settings, "comment"));
  }
  return shares;
}

int32_t Shares::Add(const std::string& name, const std::string& windowsPath,
                    const std::string& remark) const {
  if (!SambaInstalled()) return kServerNotStarted;
  const auto host = paths_.ToHost(windowsPath);
  // A Windows path with no host form fails as kCannotCreate without running the program.
  if (!host) return kCannotCreate;
  // Everyone full access, as a share made by the platform's call allows.
  return Net({"add", name, *host, remark, "S-1-1-0:F", "guest_ok=n"}, nullptr) == 0 ? 0
                                                                                    : kCannotCreate;
}

int32_t Shares::Delete(const std::string& name) const {
  if (!SambaInstalled()) return kServerNotStarted;
  // Every non-zero exit of the delete command is reported as kNotFound.
  return Net({"delete", name}, nullptr) == 0 ? 0 : kNotFound;
}

namespace modMain {

int32_t EnumShares(const Shares& source, std::vector<ShareInfo>& list,
                   const std::string& ServerName, const std::string& computerName) {
  std::string name = ServerName;
  while (name.starts_with("\\")) name.erase(0, 1);
  // Leading backslashes are dropped first, so "\\HOST" compares as "HOST". An empty name or "."
  // also means this machine.
  const bool local =
      name.empty() || name == "." || CompareText(name, computerName, TextCompareMode) == 0;
  list = local ? source.List() : std::vector<ShareInfo>();
  return static_cast<int32_t>(list.size());
}

std::string TrimNull(const std::string& Text) {
  // When the text contains a NUL, the part before it is returned untrimmed (" a\0b" gives " a").
  // Otherwise the whole text is trimmed.
  const size_t null = Text.find('\0');
  return null == std::string::npos ? Trimmed(Text) : Text.substr(0, null);
}

}  // namespace modMain

}  // namespace velmora
