#include "base/SecretMask.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SecretMask, AddressesInText) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"http://u:p@h:8080", "http://u:***@h:8080"},
      {"-SV-Server : https://kunde:geh:eim@svwin.example/x?y=1 ok",
       "-SV-Server : https://kunde:***@svwin.example/x?y=1 ok"},
      {"ftp://a:b@c/ and http://d:e@f/", "ftp://a:***@c/ and http://d:***@f/"},
      {"http://nur-nutzer@h/", "http://nur-nutzer@h/"},
      {"http://h/pfad?mail=a:b@c", "http://h/pfad?mail=a:b@c"},
      {"http://h:8080/", "http://h:8080/"},
      {"kein Link : a:b@c", "kein Link : a:b@c"},
      {"http://u:p@", "http://u:***@"},
      {"://", "://"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretMask::Urls(c.text), c.masked) << c.text;
}

TEST(SecretMask, ProxySettings) {
  const struct {
    const char* list;
    const char* masked;
  } cases[] = {
      {"http://u:p@h:8080", "http://u:***@h:8080"},
      {"u:p@h:8080", "u:***@h:8080"},
      {"http=u:p@h:8080;https=u:p@h:8443", "http=u:***@h:8080;https=u:***@h:8443"},
      {"http=http://u:p@h:8080", "http=http://u:***@h:8080"},
      {"*.intern;u:p@proxy;<local>", "*.intern;u:***@proxy;<local>"},
      {"h:8080", "h:8080"},
      {"firma:8080 ftp=a:b@c:21", "firma:8080 ftp=a:***@c:21"},
      {"", ""},
      // Passwords with the characters that end an address's authority, or with "=" or "@".
      {"http=anna:Ge#heim@proxy:3128;https=anna:a/b?c@proxy:3129",
       "http=anna:***@proxy:3128;https=anna:***@proxy:3129"},
      {"http://anna:Ge#h/e?im@proxy:3128", "http://anna:***@proxy:3128"},
      {"anna:Ge=heim@proxy:3128", "anna:***@proxy:3128"},
      {"ftp=anna:a@b#c@proxy:21", "ftp=anna:***@proxy:21"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretMask::ProxyList(c.list), c.masked) << c.list;
  // An address keeps its rule: an "@" after its path or query is no login.
  EXPECT_EQ(SecretMask::Urls("http://h/pfad?mail=a:b@c"), "http://h/pfad?mail=a:b@c");
}

}  // namespace
}  // namespace velmora
