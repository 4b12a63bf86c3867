// The host's side of choosing and creating a machine: its environment, user and locale.
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/machine/Machine.h"

namespace velmora {
namespace {

// An unset variable and an empty one both give "".
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Lets unique_ptr release a locale made by newlocale with freelocale.
struct LocaleDeleter {
  void operator()(locale_t locale) const { freelocale(locale); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

}  // namespace

RegionalSettings RegionalSettings::FromHost() {
  std::string name;
  // The first non-empty variable of these three names the locale; later ones are not read.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    name = Variable(variable);
    if (!name.empty()) break;
  }
  const Locale locale(newlocale(LC_ALL_MASK, name.c_str(), nullptr));
  // A locale the host cannot load leaves every default in place.
  if (!locale) return {};
  return FromLocale(name,
                    {nl_langinfo_l(RADIXCHAR, locale.get()), nl_langinfo_l(THOUSEP, locale.get()),
                     nl_langinfo_l(D_FMT, locale.get()), nl_langinfo_l(T_FMT, locale.get())});
}

Machine::Environment Machine::HostEnvironment() {
  Environment environment;
  // Variables are read through getenv each time Variable is called, not copied now.
  environment.Variable = Variable;
  const passwd* user = getpwuid(getuid());
  environment.home = Variable("HOME");
  // HOME wins; the password database is the fallback only when HOME is empty.
  if (environment.home.empty() && user) environment.home = user->pw_dir;
  // The name from the password database is preferred. USER is used only when the user id has no
  // entry.
  environment.login = user ? user->pw_name : Variable("USER");
  return environment;
}

}  // namespace velmora
