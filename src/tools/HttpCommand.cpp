#include "tools/HttpCommand.h"

#include <ostream>

#include "codec/CodePage.h"
#include "net/vlmHTTP.h"

namespace velmora {

// "-o FILE" anywhere after the verb writes the body to that file instead.
int HttpCommand::Run(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) const {
  std::vector<std::string> words;
  std::string file;
  bool usage = false;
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
  const std::string& url = words[1];
  // The body's bytes go out unchanged, as they came; to standard output as they arrive.
  Bytes body;
  if (post) {
    body = CodePage::Utf8ToAnsi(
        http.HTTPPOST(url, std::vector<std::string>(words.begin() + 2, words.end()), "",
                      "Content-Type: application/x-www-form-urlencoded\r\n"));
  } else if (file.empty()) {
    http.HTTPGETInto(
        url,
        [&out](std::string_view bytes) {
          out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        },
        verb == "head" ? "HEAD" : "GET");
  } else {
    body = http.HTTPGETBytes(url, "", "", verb == "head" ? "HEAD" : "GET");
  }
  err << http.LastResponseCode() << "\n";
  if (file.empty()) {
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
  } else if (const int error = files_.Replace(file, body, 0); error != 0) {
    err << "Cannot write " << file << ": " << HostFileSystem::ErrorText(error) << "\n";
    return 1;
  }
  return http.LastResponseCode() == 200 ? 0 : 1;
}

}  // namespace velmora
