#include "platform/registry/vlmRegistry.h"

#include <gtest/gtest.h>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/WineRegistry.h"
#include "support/ErrorLogSandbox.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using Args = vlmRegistry::Args;

class VlmRegistryTest : public ::testing::Test {
 protected:
  // Calls below that give no KeyPath work under this key.
  void SetUp() override { registry_.SetRegBasePath("Software\\Velmora\\Sortiva"); }

  // The raw value as stored, for checks that bypass the class under test.
  Bytes Stored(int32_t root, const std::string& path, const std::string& name,
               uint32_t* type = nullptr) {
    // A failed query returns the marker <missing>, which tests use as the expected bytes of an
    // absent value; type is filled only when the query succeeds.
    uint32_t storedType = 0;
    Bytes data;
    if (store_.QueryValue(root, path, name, storedType, data) != 0) return "<missing>";
    if (type) *type = storedType;
    return data;
  }
  void Store(int32_t root, const std::string& path, const std::string& name, uint32_t type,
             const Bytes& data) {
    // Tests store several values under one key, so creating a key that already exists is expected
    // to answer 0 as well; a failing ASSERT here ends only this helper but still marks the test
    // failed.
    ASSERT_EQ(store_.CreateKey(root, path), 0);
    ASSERT_EQ(store_.SetValue(root, path, name, type, data), 0);
  }
  // Builds the bytes of a stored text: UTF-16LE plus a two-byte null, so Sz("4711") is 8 + 2 = 10
  // bytes.
  static Bytes Sz(const std::string& text) { return CodePage::Utf8ToUtf16Le(text) + "\0\0"s; }

  // Collects what the code under test logs, so NumbersReadWithSalvage can count the entries.
  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  // Members initialise in declaration order: store_ binds to machine_'s registry and registry_
  // wraps store_, so these three must keep this order.
  WineRegistry& store_ = machine_.Registry();
  vlmRegistry registry_{store_};
};

TEST_F(VlmRegistryTest, PathPlaceholders) {
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "KDNR", 1, Sz("4711"));
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva\\Proxy", "Server", 1, Sz("proxy:8080"));
  // A key literally named like the standard placeholder: given as a KeyPath it is used as it
  // stands, not replaced by the base path.
  Store(hkey::LocalMachine, "[_std]", "Literal", 1, Sz("yes"));
  EXPECT_EQ(registry_.Value("KDNR"), "4711");
  EXPECT_EQ(registry_.Value("Server", "", {.KeyPath = ".\\Proxy"}), "proxy:8080");
  EXPECT_EQ(registry_.Value("Literal", "", {.KeyPath = "[_std]"}), "yes");
  // The full path with a trailing backslash still finds the value.
  EXPECT_EQ(registry_.Value("KDNR", "", {.KeyPath = "Software\\Velmora\\Sortiva\\"}), "4711");
  registry_.SetRegBasePath("Software\\Velmora\\Sortiva\\");
  EXPECT_EQ(registry_.Value("Server", "", {.KeyPath = ".\\Proxy\\"}), "proxy:8080");
}

TEST_F(VlmRegistryTest, ReadsStoredDataWithThePlatformsQuirks) {
  Store(hkey::CurrentUser, "Q", "Text", 1, Sz("Grüße"));
  Store(hkey::CurrentUser, "Q", "Empty", 1, Sz(""));
  Store(hkey::CurrentUser, "Q", "Dword", 4, "\x41\x42\x43\x44"s);
  Store(hkey::CurrentUser, "Q", "Binary", 3, "\x00\x81\xFF"s);
  Store(hkey::CurrentUser, "Q", "Multi", 7, Sz("a"s + '\0' + "b"s + '\0'));
  // An empty text gives the default yet counts as found; the DWORD's four bytes 41 42 43 44 come
  // back as text with the last byte dropped, ABC; binary data comes back whole, converted from
  // ANSI; a text list keeps its inner nulls and loses only the closing one; a missing value gives
  // the default, no success and type 1.
  const struct {
    const char* name;
    std::string expected;
    bool success;
    int32_t type;
  } cases[] = {
      {"Text", "Grüße", true, 1},
      {"Empty", "dflt", true, 1},
      {"Dword", "ABC", true, 4},
      {"Binary", CodePage::AnsiToUtf8("\x00\x81\xFF"s), true, 3},
      {"Multi", "a"s + '\0' + "b"s + '\0', true, 7},
      {"Missing", "dflt", false, 1},
  };
  for (const auto& c : cases) {
    bool success = false;
    // ValueType is in and out: the read replaces it with the stored type, 4, 3 or 7 for the
    // non-text cases.
    int32_t type = 1;
    EXPECT_EQ(registry_.Value(c.name, "dflt",
                              {.KeyPath = "Q",
                               .MainKey = hkey::CurrentUser,
                               .Success = &success,
                               .ValueType = &type}),
              c.expected)
        << c.name;
    EXPECT_EQ(success, c.success) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
}

TEST_F(VlmRegistryTest, InvalidMainKeyGivesEmptyTextAndNoError) {
  for (const int32_t main : {0, static_cast<int32_t>(0x80000007)}) {
    // With an unusable main key a read returns an empty text rather than the default, and the
    // write below (the fourth argument makes Value a write) leaves no error code or text behind.
    EXPECT_EQ(registry_.Value("x", "default", {.MainKey = main}), "");
    registry_.Value("x", "", {.MainKey = main}, "written");
  }
  EXPECT_EQ(registry_.LastErrorCode(), 0);
  EXPECT_EQ(registry_.LastErrorString(), "");
}

TEST_F(VlmRegistryTest, WriteBackOfMissingValues) {
  // writeBack -1 takes the object's SetWriteBackBehaviour setting, and 0 writes nothing even with
  // a behaviour set; otherwise the cases fit bits: 1 writes back, 2 writes the default instead of
  // an empty text, 4 writes to the current user instead of the machine. So 7 puts dflt under the
  // user, 1 an empty text under the machine, and -1 with behaviour 5 an empty text under the user.
  const struct {
    int32_t writeBack;
    int32_t behaviour;
    Bytes machine;
    Bytes user;
  } cases[] = {
      {7, 0, "<missing>", Sz("dflt")},   {1, 0, Sz(""), "<missing>"},
      {3, 0, Sz("dflt"), "<missing>"},   {0, 7, "<missing>", "<missing>"},
      {-1, 0, "<missing>", "<missing>"}, {-1, 5, "<missing>", Sz("")},
  };
  int round = 0;
  for (const auto& c : cases) {
    // A fresh name each round, so a value written back earlier cannot turn a later read into a
    // hit.
    const std::string name = "V" + std::to_string(round++);
    registry_.SetWriteBackBehaviour(c.behaviour);
    EXPECT_EQ(registry_.Value(name, "dflt", {.WriteBack = c.writeBack}), "dflt");
    EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", name), c.machine) << name;
    EXPECT_EQ(Stored(hkey::CurrentUser, "Software\\Velmora\\Sortiva", name), c.user) << name;
  }
}

TEST_F(VlmRegistryTest, WritesTextBinaryAndNumbers) {
  // Type 1 text is stored as null-terminated UTF-16LE, type 3 text as its ANSI bytes again, and
  // type 4 text as hex: 1a stores 0x1a, 100 stores 0x100, 123456789 keeps its first eight digits
  // as 0x12345678, empty text stores zero and an &H or &h prefix is accepted; the spaced
  // &H12345678 case expects 0x123456.
  const struct {
    int32_t type;
    std::string text;
    uint32_t storedType;
    Bytes stored;
  } cases[] = {
      {1, "Grüße", 1, Sz("Grüße")},
      {3, CodePage::AnsiToUtf8("\x00\x81\xFF"s), 3, "\x00\x81\xFF"s},
      {4, "1a", 4, "\x1a\0\0\0"s},
      {4, "&h10", 4, "\x10\0\0\0"s},
      {4, "123456789", 4, "\x78\x56\x34\x12"s},
      {4, "100", 4, "\x00\x01\0\0"s},
      {4, "", 4, "\0\0\0\0"s},
      {4, "FFFFFFFF", 4, "\xff\xff\xff\xff"s},
      {4, "&HFFFF", 4, "\xff\xff\0\0"s},
      {4, "  &H12345678", 4, "\x56\x34\x12\0"s},
  };
  int round = 0;
  for (const auto& c : cases) {
    const std::string name = "W" + std::to_string(round++);
    bool success = false;
    int32_t type = c.type;
    registry_.Value(name, "", {.Success = &success, .ValueType = &type}, c.text);
    EXPECT_TRUE(success) << c.text;
    uint32_t storedType = 0;
    EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", name, &storedType), c.stored)
        << c.text;
    EXPECT_EQ(storedType, c.storedType) << c.text;
  }
  bool success = true;
  // Type 2 has no encoding here: the write fails with code -1, whose text is the fallback form
  // with one space, against two before 1234 in the refusing test below.
  int32_t unsupported = 2;
  registry_.Value("X", "", {.Success = &success, .ValueType = &unsupported}, "x");
  EXPECT_FALSE(success);
  EXPECT_EQ(registry_.LastErrorCode(), -1);
  EXPECT_EQ(registry_.LastErrorString(), "System error code: -1");
}

TEST_F(VlmRegistryTest, BooleansReadForgivingly) {
  // Words for yes or true in several languages, +, ok and any nonzero number, even -1 or a spaced
  // 2.5, read as true; nein, 0 and unknown words such as maybe read as false, not as the default.
  const struct {
    std::string text;
    bool expected;
  } cases[] = {
      {"Ja", true}, {"WAHR", true},   {"Oui", true}, {"+", true},         {"1", true},
      {"-1", true}, {" 2.5 ", true},  {"ok", true},  {"verdadero", true}, {"nein", false},
      {"0", false}, {"maybe", false}, {"n", false},  {"false", false},
  };
  for (const auto& c : cases) {
    Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "B", 1, Sz(c.text));
    // The default is the opposite of the expected result, so a call that merely fell back to it
    // would fail.
    EXPECT_EQ(registry_.ValueBoolean("B", !c.expected), c.expected) << c.text;
  }
  // An empty text falls back to the default, unlike an unknown word.
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "B", 1, Sz(""));
  EXPECT_TRUE(registry_.ValueBoolean("B", true));
  EXPECT_FALSE(registry_.ValueBoolean("Missing", false));
  EXPECT_TRUE(registry_.ValueBoolean("Missing", true));

  // A written boolean is stored as the text TRUE.
  registry_.ValueBoolean("Written", false, {}, true);
  EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "Written"), Sz("TRUE"));
}

TEST_F(VlmRegistryTest, NumbersReadWithSalvage) {
  // Comma and point both read as the decimal separator, and halves round to even (12,5 to 12, 13,5
  // to 14); spaces between digits are dropped; &H reads hex, &hFFFF giving -1; reading stops at
  // the first character that does not fit, so 42abc gives 42, 3.25.1 gives 3.25 and &h1g gives 1;
  // text without a number gives the default.
  const struct {
    std::string text;
    int32_t asLong;
    double asDouble;
  } cases[] = {
      {"12,7", 13, 12.7},  {"12,5", 12, 12.5},  {"13,5", 14, 13.5}, {"1 024", 1024, 1024},
      {"&H1A", 26, 26},    {"&hFFFF", -1, -1},  {"42abc", 42, 42},  {"-7 Tage", -7, -7},
      {"3.25.1", 3, 3.25}, {"1e3", 1000, 1000}, {"abc", 99, 99},    {"&h1g", 1, 1},
      {"+5", 5, 5},
  };
  for (const auto& c : cases) {
    Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "N", 1, Sz(c.text));
    EXPECT_EQ(registry_.ValueLong("N", 99), c.asLong) << c.text;
    EXPECT_DOUBLE_EQ(registry_.ValueDouble("N", 99), c.asDouble) << c.text;
  }
  EXPECT_EQ(registry_.ValueLong("Missing", 17), 17);
  EXPECT_DOUBLE_EQ(registry_.ValueDouble("Missing", 2.5), 2.5);

  // A number too large for the long result gives 0, not the default, and one log entry is expected
  // by this point.
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "N", 1, Sz("99999999999"));
  EXPECT_EQ(registry_.ValueLong("N", 1), 0);
  EXPECT_EQ(sandbox_.Entries().size(), 1u);

  // The second constructor argument sets the decimal separator for writing: 1.5 is stored as the
  // text 1,5, and the same object reads it back as 1.5.
  vlmRegistry german(store_, ",");
  german.SetRegBasePath("Software\\Velmora\\Sortiva");
  german.ValueDouble("D", 0, {}, 1.5);
  german.ValueLong("L", 0, {}, -12);
  EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "D"), Sz("1,5"));
  EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "L"), Sz("-12"));
  EXPECT_DOUBLE_EQ(german.ValueDouble("D"), 1.5);
}

TEST_F(VlmRegistryTest, PrivateValuesFallBackToTheMachine) {
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "Both", 1, Sz("machine"));
  Store(hkey::CurrentUser, "Software\\Velmora\\Sortiva", "Both", 1, Sz("user"));
  Store(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "MachineOnly", 1, Sz("machine"));
  // ValuePrivate reads the current user's value first and otherwise the machine's.
  EXPECT_EQ(registry_.ValuePrivate("Both"), "user");
  EXPECT_EQ(registry_.ValuePrivate("MachineOnly"), "machine");
  // The default hides the machine-wide value.
  EXPECT_EQ(registry_.ValuePrivate("MachineOnly", "dflt"), "dflt");
}

TEST_F(VlmRegistryTest, ValuesListsNamesWithData) {
  Store(hkey::CurrentUser, "L", "a", 1, Sz("x"));
  Store(hkey::CurrentUser, "L", "NoData", 0, "");
  Store(hkey::CurrentUser, "L", "b", 4, "\1\0\0\0"s);
  std::string path = "L";
  int32_t main = hkey::CurrentUser;
  // Only names with data are listed: NoData, of type 0 and empty, is left out.
  EXPECT_EQ(registry_.Values(path, "*", main), (std::vector<std::string>{"a", "b"}));

  // The data limit counts a text as the ANSI call hands it out: one byte per character.
  Store(hkey::CurrentUser, "L", "c", 1, Sz(std::string(6000, 'x')));
  // 6000 characters are 12002 bytes in UTF-16 but 6001 as ANSI; since 10241 ANSI bytes (value d)
  // are already too many, c is listed only because the ANSI count is used.
  EXPECT_EQ(registry_.Values(path, "*", main), (std::vector<std::string>{"a", "b", "c"}));
  Store(hkey::CurrentUser, "L", "d", 1, Sz(std::string(10240, 'x')));
  EXPECT_EQ(registry_.Values(path, "*", main), (std::vector<std::string>{"a", "b", "c"}));
  // path and main are in and out: the call writes back the expanded path and the resolved main
  // key, -1 becoming the local machine; a missing key gives an empty list and records no error.
  path = ".\\Missing";
  main = -1;
  EXPECT_TRUE(registry_.Values(path, "*", main).empty());
  EXPECT_EQ(path, "Software\\Velmora\\Sortiva\\Missing");
  EXPECT_EQ(main, hkey::LocalMachine);
  EXPECT_EQ(registry_.LastErrorCode(), 0);
}

TEST_F(VlmRegistryTest, EnumerateKeysRaisesItsEvents) {
  for (const char* name : {"One", "Three", "Two"}) {
    ASSERT_EQ(store_.CreateKey(hkey::CurrentUser, std::string("K\\") + name), 0);
  }
  std::vector<std::string> seen;
  bool ended = false;
  bool started = false;
  registry_.Events.EnumerationKeyStart = [&] { started = true; };
  // Each subkey raises EnumerationKey with the main key, the path without its trailing backslash,
  // and the caller's user text and id; setting stop ends the walk.
  registry_.Events.EnumerationKey = [&](int32_t main, const std::string& path,
                                        const std::string& name, const std::string& user,
                                        bool& stop, int32_t id) {
    EXPECT_EQ(main, hkey::CurrentUser);
    EXPECT_EQ(path, "K");
    EXPECT_EQ(user, "u");
    EXPECT_EQ(id, 7);
    seen.push_back(name);
    // Stopping at Three means Two is never raised, yet EnumerateKeys still returns true and
    // EnumerationKeyEnd reports no failure.
    stop = name == "Three";
  };
  registry_.Events.EnumerationKeyEnd = [&](bool failed) { ended = !failed; };
  std::string path = "K\\";
  int32_t main = hkey::CurrentUser;
  EXPECT_TRUE(registry_.EnumerateKeys(path, main, "u", 7));
  EXPECT_TRUE(started);
  EXPECT_TRUE(ended);
  EXPECT_EQ(seen, (std::vector<std::string>{"One", "Three"}));

  started = false;
  path = "Missing";
  // A missing key fails before EnumerationKeyStart is raised and keeps error 2 with the system's
  // text.
  EXPECT_FALSE(registry_.EnumerateKeys(path, main));
  EXPECT_FALSE(started);
  EXPECT_EQ(registry_.LastErrorCode(), 2);
  EXPECT_EQ(registry_.LastErrorString(), "The system cannot find the file specified.\r\n");
}

TEST_F(VlmRegistryTest, EnumerateValuesRaisesOnePerValueWithData) {
  Store(hkey::CurrentUser, "EV", "a", 1, Sz("text"));
  Store(hkey::CurrentUser, "EV", "b", 3, "\x01\x00"s);
  Store(hkey::CurrentUser, "EV", "c", 0, "");
  Store(hkey::CurrentUser, "EV", "d", 1, Sz("never"));
  Store(hkey::CurrentUser, "EV", "Bare", 1, CodePage::Utf8ToUtf16Le("no null"));
  std::vector<std::pair<std::string, std::string>> seen;
  // Binary data reaches the event with its trailing null removed (01 00 becomes 01), the empty
  // value c of type 0 raises nothing, and stopping at Bare keeps d from being raised.
  registry_.Events.EnumerationValue = [&](int32_t, const std::string&, const std::string& name,
                                          const std::string& data, const std::string&, bool& stop) {
    seen.emplace_back(name, data);
    stop = name == "Bare";
  };
  std::string path = "EV";
  int32_t main = hkey::CurrentUser;
  EXPECT_FALSE(registry_.EnumerateValues(path, main));
  // A text stored without its null keeps its last character; only a null is dropped.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"a", "text"}, {"b", "\x01"}, {"Bare", "no null"}}));
  // Value, by contrast, drops the last character whatever it is, so the text stored without a null
  // loses its final l.
  EXPECT_EQ(registry_.Value("Bare", "", {.KeyPath = "EV", .MainKey = hkey::CurrentUser}), "no nul");
}

// Counts the calls that change the registry and passes every call on.
class CountingRegistry : public Registry {
 public:
  explicit CountingRegistry(Registry& inner) : inner_(inner) {}
  // Counts CreateKey, DeleteKey, DeleteTree, SetValue and DeleteValue; reads, enumeration and
  // DeleteTogether pass through uncounted.
  int writes = 0;

  int32_t OpenKey(int32_t root, std::string_view path) override {
    return inner_.OpenKey(root, path);
  }
  int32_t CreateKey(int32_t root, std::string_view path) override {
    ++writes;
    return inner_.CreateKey(root, path);
  }
  int32_t DeleteKey(int32_t root, std::string_view path) override {
    ++writes;
    return inner_.DeleteKey(root, path);
  }
  int32_t DeleteTree(int32_t root, std::string_view path) override {
    ++writes;
    return inner_.DeleteTree(root, path);
  }
  int32_t QueryInfo(int32_t root, std::string_view path, RegistryKeyInfo& info) override {
    return inner_.QueryInfo(root, path, info);
  }
  int32_t EnumKey(int32_t root, std::string_view path, uint32_t index, std::string& name) override {
    return inner_.EnumKey(root, path, index, name);
  }
  int32_t QueryValue(int32_t root, std::string_view path, std::string_view name, uint32_t& type,
                     Bytes& data) override {
    return inner_.QueryValue(root, path, name, type, data);
  }
  int32_t SetValue(int32_t root, std::string_view path, std::string_view name, uint32_t type,
                   const Bytes& data) override {
    ++writes;
    return inner_.SetValue(root, path, name, type, data);
  }
  int32_t DeleteValue(int32_t root, std::string_view path, std::string_view name) override {
    ++writes;
    return inner_.DeleteValue(root, path, name);
  }
  int32_t EnumValue(int32_t root, std::string_view path, uint32_t index, std::string& name,
                    uint32_t& type, Bytes& data) override {
    return inner_.EnumValue(root, path, index, name, type, data);
  }
  int32_t DeleteTogether(int32_t root, const std::vector<Deletion>& deletions) override {
    return inner_.DeleteTogether(root, deletions);
  }
  std::string LastDenialReason() const override { return inner_.LastDenialReason(); }

 private:
  // Held by reference, so the wrapped registry must outlive this object.
  Registry& inner_;
};

// A tree of keys goes in one change of the hive, not one per key.
TEST_F(VlmRegistryTest, KeyDeleteChangesTheHiveOnce) {
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(store_.CreateKey(hkey::CurrentUser, "Big\\k" + std::to_string(i) + "\\leaf"), 0);
  }
  CountingRegistry counting(store_);
  vlmRegistry registry(counting);
  std::string path = "Big";
  int32_t main = hkey::CurrentUser;
  EXPECT_TRUE(registry.KeyDelete(path, main));
  // 40 subtrees of two levels each, 81 keys with Big itself, yet exactly one counted call.
  EXPECT_EQ(counting.writes, 1);
  EXPECT_EQ(store_.OpenKey(hkey::CurrentUser, "Big"), winerror::FileNotFound);
}

TEST_F(VlmRegistryTest, KeyDeleteRemovesWholeTrees) {
  for (const char* path : {"T\\A\\B\\C", "T\\A\\B2", "T\\D"}) {
    ASSERT_EQ(store_.CreateKey(hkey::CurrentUser, path), 0);
  }
  std::string path = "T";
  int32_t main = hkey::CurrentUser;
  EXPECT_TRUE(registry_.KeyDelete(path, main));
  EXPECT_EQ(store_.OpenKey(hkey::CurrentUser, "T"), winerror::FileNotFound);

  path = "Gone\\Parent\\Child";
  // Deleting a missing key reports false without an error code, and Gone\Parent is expected to
  // open afterwards.
  EXPECT_FALSE(registry_.KeyDelete(path, main));
  EXPECT_EQ(store_.OpenKey(hkey::CurrentUser, "Gone\\Parent"), 0);
  EXPECT_EQ(registry_.LastErrorCode(), 0);
}

TEST_F(VlmRegistryTest, ErrorTexts) {
  std::string path = "x";
  int32_t main = hkey::PerformanceData;
  // The performance-data main key has nothing to enumerate in this store and gives error 2;
  // LastErrorClear then resets both code and text.
  EXPECT_FALSE(registry_.EnumerateKeys(path, main));
  EXPECT_EQ(registry_.LastErrorCode(), 2);
  registry_.LastErrorClear();
  EXPECT_EQ(registry_.LastErrorCode(), 0);
  EXPECT_EQ(registry_.LastErrorString(), "");
}

// A registry that refuses everything with one code, for the error texts.
class RefusingRegistry : public Registry {
 public:
  RefusingRegistry(int32_t code, std::string reason) : code_(code), reason_(std::move(reason)) {}
  // Opening and creating succeed, so a write reaches SetValue and fails there with the chosen
  // code.
  int32_t OpenKey(int32_t, std::string_view) override { return 0; }
  int32_t CreateKey(int32_t, std::string_view) override { return 0; }
  int32_t DeleteKey(int32_t, std::string_view) override { return code_; }
  int32_t DeleteTree(int32_t, std::string_view) override { return code_; }
  int32_t QueryInfo(int32_t, std::string_view, RegistryKeyInfo&) override { return code_; }
  int32_t EnumKey(int32_t, std::string_view, uint32_t, std::string&) override { return code_; }
  int32_t QueryValue(int32_t, std::string_view, std::string_view, uint32_t&, Bytes&) override {
    return code_;
  }
  int32_t SetValue(int32_t, std::string_view, std::string_view, uint32_t, const Bytes&) override {
    return code_;
  }
  int32_t DeleteValue(int32_t, std::string_view, std::string_view) override { return code_; }
  int32_t EnumValue(int32_t, std::string_view, uint32_t, std::string&, uint32_t&, Bytes&) override {
    return code_;
  }
  int32_t DeleteTogether(int32_t, const std::vector<Deletion>&) override { return code_; }
  std::string LastDenialReason() const override { return reason_; }

 private:
  int32_t code_;
  std::string reason_;
};

TEST(vlmRegistryErrors, MessagesForTheCodes) {
  const struct {
    int32_t code;
    std::string reason;
    std::string text;
  } cases[] = {
      {5, "", "Access is denied.\r\n"},
      // The reason stays a separate query: the text is the system's own.
      {5, "A running Windows program holds the registry.", "Access is denied.\r\n"},
      {1009, "", "The configuration registry database is corrupt.\r\n"},
      {259, "", "No more data is available.\r\n"},
      {1234, "", "System error code:  1234"},
  };
  for (const auto& c : cases) {
    RefusingRegistry refusing(c.code, c.reason);
    vlmRegistry registry(refusing);
    bool success = true;
    // The failure code is kept as the store gave it; known codes get the system's message ending
    // in CR LF, others the fallback with the number.
    registry.Value("x", "", {.Success = &success}, "y");
    EXPECT_FALSE(success);
    EXPECT_EQ(registry.LastErrorCode(), c.code);
    EXPECT_EQ(registry.LastErrorString(), c.text);
  }
}

TEST(MainKeyFromName, Words) {
  // Names match without regard to case, in short and long form; the standard word, with or without
  // brackets, gives -1, and so does any unknown or empty word.
  const struct {
    const char* word;
    int32_t main;
  } cases[] = {
      {"std", -1},
      {"[_STD]", -1},
      {"hkcr", hkey::ClassesRoot},
      {"HKEY_CURRENT_USER", hkey::CurrentUser},
      {"HKLM", hkey::LocalMachine},
      {"hku", hkey::Users},
      {"hkpd", hkey::PerformanceData},
      {"Hkey_Current_Config", hkey::CurrentConfig},
      {"hkdd", hkey::DynData},
      {"HKEY_LOCAL", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MainKeyFromName(c.word), c.main) << c.word;
}

}  // namespace
}  // namespace velmora
