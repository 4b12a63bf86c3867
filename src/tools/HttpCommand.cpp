#include "tools/HttpCommand.h"

#include <ostream>

#include "net/vlmHTTP.h"

namespace velmora {

int HttpCommand::Run(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) const {
  const std::string verb = arguments.empty() ? "" : arguments[0];
  const bool post = verb == "post";
  if ((verb != "get" && verb != "head" && !post) || arguments.size() < 2 ||
      (!post && arguments.size() != 2)) {
    err << "Usage: http get|head URL\n       http post URL NAME=VALUE ...\n";
    return 1;
  }
  vlmHTTP http("", proxySource_);
  http.SetLimits(totalTime_, maxBodyBytes_);
  http.Events.Error = [&err](int32_t& number, std::string& description) {
    err << "Error " << number << ": " << description << "\n";
  };
  const std::string& url = arguments[1];
  const std::string body =
      post ? http.HTTPPOST(url, std::vector<std::string>(arguments.begin() + 2, arguments.end()),
                           "", "Content-Type: application/x-www-form-urlencoded\r\n")
           : http.HTTPGET(url, "", "", verb == "head" ? "HEAD" : "GET");
  out << http.LastResponseCode() << "\n" << body;
  if (!body.empty() && body.back() != '\n') out << "\n";
  return http.LastResponseCode() == 200 ? 0 : 1;
}

}  // namespace velmora
