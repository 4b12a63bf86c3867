/*
 * Provides a throwaway X desktop for window tests and queries it with command-line X tools. The
 * constructor checks that the tools exist, starts Xvfb on a free display number and, if asked,
 * openbox, and records in reason_ why that failed. Each query goes through Run, which sets DISPLAY
 * and runs a shell command. The window helpers then parse the text that xdotool, xwininfo and
 * xprop print. Xvfb writes its screen memory to a file in the temporary folder, and Brightness,
 * Picture and ShowFailure read that file.
 */
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// Only these three folders are searched, not PATH.
bool Installed(const char* program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int Number(const std::string& text, const std::string& label) {
  // Matches the label followed by an optionally negative integer: in "Width: 640", the label
  // "Width:" gives 640. Returns 0 when the label is missing.
  const std::regex pattern(label + R"(\s*(-?[0-9]+))");
  std::smatch match;
  return std::regex_search(text, match, pattern) ? std::stoi(match[1]) : 0;
}

}  // namespace

XDesktop::XDesktop(bool windowManager) {
  // The first missing tool ends the construction, so ready_ stays false and reason_ names that
  // tool.
  for (const char* program : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "convert"}) {
    if (!Installed(program)) {
      reason_ = std::string(program) + " is not installed";
      return;
    }
  }
  ready_ = StartServer() && (!windowManager || StartWindowManager());
}

XDesktop::~XDesktop() {
  // The window manager is stopped before the X server it is connected to.
  windowManager_.reset();
  server_.reset();
}

// The first display number whose lock is free; another X server may take it first, so the
// next is tried when this one does not come up.
bool XDesktop::StartServer() {
  // Spreads parallel test processes over displays 100 to 499: pid 12345 gives 100 + 345 = 445, and
  // numbers 445 to 484 are tried.
  const int first = 100 + static_cast<int>(getpid() % 400);
  for (int number = first; number < first + 40; ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // An existing lock or socket means another server owns that number.
    if (fs::exists(lock) || fs::exists(socket)) continue;
    ChildProcess::Options options;
    options.output = folder_.Path() + "/xvfb.log";
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", ":" + std::to_string(number), "-screen", "0",
                                 "1280x900x24", "-nolisten", "tcp", "-fbdir", folder_.Path()},
        options);
    display_ = ":" + std::to_string(number);
    if (WaitFor(
            [&] {
              // Stops waiting early when Xvfb exits, for example because it lost the race for the
              // number. xdpyinfo succeeds only once the server accepts clients.
              return !server_->Running() || Run("xdpyinfo >/dev/null 2>&1 && echo up") == "up\n";
            },
            std::chrono::seconds(10)) &&
        server_->Running()) {
      return true;
    }
    // Ends this attempt's server before the next number is tried.
    server_.reset();
  }
  reason_ = "no X server could start: " + ReadFile(folder_.Path() + "/xvfb.log");
  return false;
}

bool XDesktop::StartWindowManager() {
  const std::string started = folder_.Path() + "/openbox-started";
  ChildProcess::Options options;
  options.output = folder_.Path() + "/openbox.log";
  // HOME and the XDG folders point into the temporary folder, so no user's openbox configuration
  // is read.
  options.environment = {{"DISPLAY", display_},
                         {"HOME", folder_.Path()},
                         {"XDG_CONFIG_HOME", folder_.Path() + "/config"},
                         {"XDG_CACHE_HOME", folder_.Path() + "/cache"}};
  // openbox runs the start-up command once it manages the screen.
  windowManager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"openbox", "--startup", "touch " + started}, options);
  // Success needs the marker file, not merely the wait ending, because the wait also ends when
  // openbox exits.
  if (WaitFor([&] { return fs::exists(started) || !windowManager_->Running(); },
              std::chrono::seconds(10)) &&
      fs::exists(started)) {
    return true;
  }
  reason_ = "openbox did not start: " + ReadFile(folder_.Path() + "/openbox.log");
  return false;
}

std::string XDesktop::Run(const std::string& command) const {
  const std::string line =
      "DISPLAY=" + display_ + " timeout 10 sh -c '" + command + "' 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return "";
  std::string output;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

std::optional<std::string> XDesktop::FindWindow(const std::string& title,
                                                std::chrono::milliseconds limit,
                                                const std::set<std::string>& except) const {
  std::string found;
  WaitFor(
      [&] {
        std::istringstream ids(Run("xdotool search --onlyvisible --name \"" + title + "\""));
        // xdotool prints one decimal window id per line, and the first one not in `except` wins.
        for (std::string id; ids >> id;) {
          if (!except.contains(id)) {
            found = id;
            return true;
          }
        }
        return false;
      },
      limit);
  // found stays empty when the wait times out, which gives nullopt.
  if (found.empty()) return {};
  return found;
}

bool XDesktop::Gone(const std::string& window, std::chrono::milliseconds limit) const {
  // Once a window is destroyed, xwininfo prints nothing, which also counts as gone.
  return WaitFor([&] { return !Visible(window); }, limit);
}

bool XDesktop::Visible(const std::string& window) const {
  // xwininfo reports "IsViewable" only for a window that is mapped and whose ancestors are mapped.
  return Run("xwininfo -id " + window).find("IsViewable") != std::string::npos;
}

std::string XDesktop::Title(const std::string& window) const {
  std::string title = Run("xdotool getwindowname " + window);
  // Only the single newline that xdotool appends is removed.
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

XDesktop::Rect XDesktop::Geometry(const std::string& window) const {
  const std::string info = Run("xwininfo -id " + window);
  // Fields that cannot be read come back as 0.
  return {Number(info, "Absolute upper-left X:"), Number(info, "Absolute upper-left Y:"),
          Number(info, "Width:"), Number(info, "Height:")};
}

XDesktop::Frame XDesktop::FrameExtents(const std::string& window) const {
  const std::string text = Run("xprop -id " + window + " _NET_FRAME_EXTENTS");
  // _NET_FRAME_EXTENTS lists left, right, top and bottom, the field order of Frame. All four are 0
  // when the property is absent.
  const std::regex pattern(R"(= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+))");
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return {};
  return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

std::unique_ptr<ChildProcess> XDesktop::Start(const std::vector<std::string>& arguments) const {
  ChildProcess::Options options;
  options.environment = {{"DISPLAY", display_}};
  // Unsetting WAYLAND_DISPLAY makes toolkits use the X display instead of a Wayland session of the
  // host.
  options.unset = {"WAYLAND_DISPLAY"};
  return std::make_unique<ChildProcess>(arguments, options);
}

std::string XDesktop::Owner(const std::string& window) const {
  const std::string text = Run("xprop -id " + window + " WM_TRANSIENT_FOR");
  const std::regex pattern(R"(window id # (0x[0-9a-f]+))");
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return "";
  // xprop prints hex but xdotool takes decimal ids: 0x1a00004 becomes "27262980".
  return std::to_string(std::stoul(match[1], nullptr, 16));
}

void XDesktop::Keys(const std::string& window, const std::string& keys) const {
  // --sync waits until the window is active, and --clearmodifiers releases held modifiers so that
  // they do not change the keys.
  Run("xdotool windowactivate --sync " + window + " key --clearmodifiers " + keys);
}

// A move to where the pointer already is never ends with --sync: the click then goes there.
void XDesktop::Click(int x, int y) const {
  const std::string place = std::to_string(x) + " " + std::to_string(y);
  const std::string location = Run("xdotool getmouselocation");
  const bool there =
      location.starts_with("x:" + std::to_string(x) + " y:" + std::to_string(y) + " ");
  Run(there ? "xdotool click 1" : "xdotool mousemove --sync " + place + " click 1");
}

// openbox puts the close button last in the title bar, a few pixels in from the frame's edge.
void XDesktop::CloseByTitleBar(const std::string& window) const {
  const Rect inside = Geometry(window);
  const Frame frame = FrameExtents(window);
  // With the inside at (100, 200), width 400, frame right 1 and top 22, this clicks (490, 189): 11
  // pixels in from the right edge, halfway up the title bar.
  Click(inside.x + inside.width + frame.right - 11, inside.y - frame.top / 2);
}

double XDesktop::Brightness(const Rect& area) const {
  // The screen memory itself: what a monitor would show. (xwd -root composes its picture per
  // colormap and gets windows that lie over other windows of the same program wrong.)
  const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                           std::to_string(area.x) + "+" + std::to_string(area.y);
  const std::string mean = Run("convert xwd:" + folder_.Path() + "/Xvfb_screen0 -crop " + crop +
                               " -format %[fx:mean] info:");
  // -1 marks that convert produced nothing. An empty output would make stod throw.
  return mean.empty() ? -1 : std::stod(mean);
}

bool XDesktop::Picture(const std::string& path) const {
  Run("convert xwd:" + folder_.Path() + "/Xvfb_screen0 \"" + path + "\"");
  // Success is judged only by whether the file exists afterwards.
  return fs::exists(path);
}

void XDesktop::ShowFailure(const std::string& log) const {
  // Does nothing for a passing test or a desktop that never started, since there would be no
  // screen to capture.
  if (!::testing::Test::HasFailure() || !ready_) return;
  const std::string picture =
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
  Picture(picture);
  std::printf("screen: %s\nthe program said:\n%s\n", picture.c_str(), ReadFile(log).c_str());
}

}  // namespace velmora::testing
