#include "platform/security/SecurityStore.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/registry/Registry.h"
#include "support/FailingFileSystem.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

// The side file of key descriptors on a file system that fails when told to: a side file that
// cannot be read is never replaced (the other keys' descriptors would be lost), and a write that
// fails leaves it as it was.
TEST(SecurityStore, AFailingDiskLosesNoDescriptor) {
  testing::TempFolder folder;
  testing::FailingFileSystem files;
  const SecurityStore store(folder.Path(), files);
  const auto open = *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;CI;KA;;;AU)");
  const auto closed = *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;CI;KR;;;AU)");
  ASSERT_TRUE(store.Set(hkey::LocalMachine, "Software\\Velmora", open));
  ASSERT_TRUE(store.Set(hkey::LocalMachine, "Software\\Other", open));
  const std::string before = testing::ReadFile(folder.Path() + "/velmora-security.txt");

  const struct {
    Operation operation;
    int error;
  } cases[] = {
      {Operation::Read, EIO}, {Operation::TakeLock, EAGAIN}, {Operation::ReplaceWith, ENOSPC}};
  for (const auto& c : cases) {
    files.Fail(c.operation, c.error);
    EXPECT_FALSE(store.Set(hkey::LocalMachine, "Software\\Velmora", closed)) << c.error;
    files.Heal();
    EXPECT_EQ(testing::ReadFile(folder.Path() + "/velmora-security.txt"), before) << c.error;
  }
  // While the side file cannot be read, keys have Wine's default.
  files.Fail(Operation::Read, EIO);
  EXPECT_EQ(store.Get(hkey::LocalMachine, "Software\\Other").ToSddl(),
            SecurityStore::WineDefault().ToSddl());
  files.Heal();
  EXPECT_EQ(store.Get(hkey::LocalMachine, "Software\\Other").ToSddl(), open.ToSddl());
  EXPECT_EQ(store.Get(hkey::LocalMachine, "Software\\Velmora").ToSddl(), open.ToSddl());
}

// A key without a descriptor of its own takes what the nearest key above passes on: entries
// for sub-keys, marked inherited; one passed on no further only to the keys right below; and
// the default where nothing is passed on.
TEST(SecurityStore, KeysBelowInheritWhatIsPassedOn) {
  testing::TempFolder folder;
  const SecurityStore store(folder.Path());
  ASSERT_TRUE(
      store.Set(hkey::LocalMachine, "Software\\Velmora",
                *SecurityDescriptor::FromSddl(
                    "O:BAG:BAD:(A;;KR;;;WD)(A;CI;KA;;;AU)(A;CINP;KR;;;BU)(A;CIIO;KA;;;SY)")));
  ASSERT_TRUE(store.Set(hkey::LocalMachine, "Software\\Eigen",
                        *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;;KA;;;AU)")));
  const struct {
    const char* key;
    const char* sddl;
  } cases[] = {
      {"Software\\Velmora\\Sortiva", "O:BAG:BAD:(A;CIID;KA;;;AU)(A;ID;KR;;;BU)(A;CIID;KA;;;SY)"},
      {"software\\VELMORA\\Sortiva\\Tief", "O:BAG:BAD:(A;CIID;KA;;;AU)(A;CIID;KA;;;SY)"},
      {"Software\\Eigen\\Unter", "O:BAG:BAD:(A;CI;KR;;;BU)(A;CI;KA;;;BA)"},
      {"Software\\Fremd", "O:BAG:BAD:(A;CI;KR;;;BU)(A;CI;KA;;;BA)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.Get(hkey::LocalMachine, c.key).ToSddl(), c.sddl) << c.key;
  }
}

}  // namespace
}  // namespace velmora
