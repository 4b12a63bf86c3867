/*
 * Runs one HTTP request through vlmHTTP. Run first separates "-o FILE" from the other words and
 * checks the verb and word count. It then calls a single request lambda with a sink chosen by
 * destination: `out` directly, or the writer that files_.WriteNamed hands in. For a file, the code
 * returned by Outcome tells WriteNamed whether the new content counts.
 */
#include "tools/HttpCommand.h"

#include <cerrno>
#include <ostream>

#include "codec/CodePage.h"
#include "net/vlmHTTP.h"

namespace velmora {
namespace {

// What a request that came to nothing answers to the file service: its file stays as it was.
constexpr int kNoAnswer = ENODATA;
// This code is returned to WriteNamed for a body that stopped before its end. Run compares the
// result against it and kNoAnswer to choose its message.
constexpr int kCutOff = ECONNABORTED;

int Outcome(const vlmHTTP& http) {
  // A response code of 0 means no response arrived. Otherwise only a complete body counts as
  // success (0).
  if (http.LastResponseCode() == 0) return kNoAnswer;
  return http.LastBodyComplete() ? 0 : kCutOff;
}

}  // namespace

// "-o FILE" anywhere after the verb writes the body to that file instead.
int HttpCommand::Run(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) const {
  std::vector<std::string> words;
  std::string file;
  bool usage = false;
  // A second "-o", or "-o" as the last word, sets `usage`, so "get URL -o a -o b" is refused.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "-o") {
      words.push_back(arguments[i]);
    } else if (i + 1 < arguments.size() && file.empty()) {
      file = arguments[++i];
    } else {
      usage = true;
    }
  }
  const std::string verb = words.empty() ? "" : words[0];
  const bool post = verb == "post";
  // get and head take exactly a URL. post takes a URL and any number of NAME=VALUE words,
  // including none.
  if (usage || (verb != "get" && verb != "head" && !post) || words.size() < 2 ||
      (!post && words.size() != 2)) {
    err << "Usage: http get|head URL [-o FILE]\n       http post URL NAME=VALUE ... [-o FILE]\n";
    return 1;
  }
  vlmHTTP http("", proxySource_);
  http.SetLimits(totalTime_, maxBodyBytes_);
  http.Events.Error = [&err](int32_t& number, std::string& description) {
    err << "Error " << number << ": " << description << "\n";
  };
  // The body's bytes go out unchanged, as they came, and as they arrive.
  const auto request = [&](const vlmHTTP::Sink& sink) {
    if (post) {
      sink(CodePage::Utf8ToAnsi(
          http.HTTPPOST(words[1], std::vector<std::string>(words.begin() + 2, words.end()), "",
                        "Content-Type: application/x-www-form-urlencoded\r\n")));
    } else {
      http.HTTPGETInto(words[1], sink, verb == "head" ? "HEAD" : "GET");
    }
  };
  if (file.empty()) {
    request([&out](std::string_view bytes) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
    err << http.LastResponseCode() << "\n";
    // Without -o, only the status code decides the exit code.
    return http.LastResponseCode() == 200 ? 0 : 1;
  }
  const int error = files_.WriteNamed(file, [&](const HostFileSystem::Writer& write) {
    request([&](std::string_view bytes) {
      // A write that fails cancels the request instead of reading on.
      if (!write(bytes)) http.Cancel();
    });
    return Outcome(http);
  });
  err << http.LastResponseCode() << "\n";
  // These two codes come from Outcome, not from the file system, so they get their own message,
  // not ErrorText.
  if (error == kNoAnswer || error == kCutOff) {
    err << file << " left as it was: "
        << (error == kNoAnswer ? "no answer came" : "the answer did not come whole") << "\n";
    return 1;
  }
  if (error != 0) {
    err << "Cannot write " << file << ": " << HostFileSystem::ErrorText(error) << "\n";
    return 1;
  }
  return http.LastResponseCode() == 200 ? 0 : 1;
}

}  // namespace velmora
