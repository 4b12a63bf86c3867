#include "net/UrlParts.h"

#include <gtest/gtest.h>

#include "net/vlmHTTP.h"

namespace velmora {
namespace {

// One reading of an address for the HTTP client (host, port 80 by default, object; nothing
// without "//"), the name lookups (the host alone) and the server addresses of the products
// (host and port as written, with or without a scheme).
TEST(UrlParts, SplitsAddressesForEveryUse) {
  const struct {
    const char* url;
    const char* authority;
    const char* host;
    int port;  // 0: none
    const char* object;
    bool hasSlashes;
  } cases[] = {
      {"http://server:8080/kr32/post.asp?x=1", "server:8080", "server", 8080, "kr32/post.asp?x=1",
       true},
      {"https://www.velmora.de", "www.velmora.de", "www.velmora.de", 0, "", true},
      {"http://host/", "host", "host", 0, "", true},
      {"server.local/path/x", "server.local", "server.local", 0, "path/x", false},
      {"10.0.0.5:81", "10.0.0.5:81", "10.0.0.5", 81, "", false},
      {"//share/folder", "share", "share", 0, "folder", true},
      {"http://h:/x", "h:", "h", 0, "x", true},
      {"http://h:0/", "h:0", "h", 0, "", true},
      {"http://h:65535/", "h:65535", "h", 65535, "", true},
      {"http://h:65536/", "h:65536", "h", 0, "", true},
      {"http://h:99999999999/", "h:99999999999", "h", 0, "", true},
      {"http://h:80abc/", "h:80abc", "h", 80, "", true},
      {"", "", "", 0, "", false},
  };
  for (const auto& c : cases) {
    const UrlParts parts = UrlParts::Split(c.url);
    EXPECT_EQ(parts.authority, c.authority) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port.value_or(0), c.port) << c.url;
    EXPECT_EQ(parts.object, c.object) << c.url;
    EXPECT_EQ(parts.hasSlashes, c.hasSlashes) << c.url;

    const vlmHTTP::Target target = vlmHTTP::SplitURL(c.url);
    EXPECT_EQ(target.host, c.hasSlashes ? c.host : "") << c.url;
    EXPECT_EQ(target.port, c.hasSlashes && c.port ? c.port : 80) << c.url;
    EXPECT_EQ(target.object, c.hasSlashes ? c.object : "") << c.url;
  }
}

}  // namespace
}  // namespace velmora
