/*
 * Tests Hive, an in-memory model of a Wine registry text file. Parse reads a whole string or a
 * Source callback into keys and values, Serialize writes it back whole or through a sink in
 * pieces, and HiveKey edits keys and values in between. The central rule is the round trip: text
 * Wine wrote, unreadable lines included, loads and saves byte for byte, while edits change only
 * the lines they touch. Further tests pin sorting, case-insensitive names, times, the depth limit,
 * escapes and failed reads and writes.
 */
#include "platform/registry/Hive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "codec/CodePage.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// The time Parse gives keys that have no time of their own, as [C] in the times test shows.
constexpr uint64_t kNow = 133500000000000000ull;

// A hive as Wine writes it: every value type, the string escapes, a class, a link, a key
// name with brackets, an empty leaf key and keys that only exist through their sub-keys.
const std::string kWineHive = R"HIVE(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Classes\\.txt] 1700000000
#time=1da1747c67fd687
@="txtfile"
"Content Type"="text/plain"

[Software\\Empty] 1700000001
#time=1da1747c7186d07

[Software\\Odd\[name\]] 1700000002
#time=1da1747c7b10387
"x"=""

[Software\\Velmora\\Sortiva] 1700000003
#time=1da1747c8499a07
#class="Velmora \"Klasse\""
"B"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d
"Bin"=hex:
"Dword"=dword:0000001a
"Escapes"="tab\there\nnew \"quoted\" back\\slash \a\1 \0017 \e"
"Expand"=str(2):"%SystemRoot%\\system32"
"Multi"=str(7):"one\0two\0"
"NoneEmpty"=hex(0):
"Odd"=hex(1):61,00,62
"ShortDword"=hex(4):01,02
"Umlaut"="Gr\xfc\x00dfe \x20ac\x20ac!"

[System\\CurrentControlSet] 1700000004
#time=1da1747c8e23087
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,65,00,67,00,69,00,73,00,74,00,72,00,79,\
  00,5c,00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,79,00,73,00,\
  74,00,65,00,6d,00,5c,00,43,00,6f,00,6e,00,74,00,72,00,6f,00,6c,00,53,00,65,\
  00,74,00,30,00,30,00,31,00
)HIVE";

// Tests name keys and values in UTF-8, while the hive keeps them as UTF-16.
std::u16string U16(const std::string& utf8) {
  return CodePage::Utf8ToUtf16(utf8);
}

// REG_SZ data as the hive holds it: UTF-16LE plus a two-byte terminator.
Bytes Sz(const std::string& utf8) {
  return CodePage::Utf8ToUtf16Le(utf8) + "\0\0"s;
}

// Walks a path of names from the root with Find. It throws on a missing key, so the test fails
// with the key's name instead of dereferencing null.
const HiveKey& At(const Hive& hive, std::initializer_list<const char*> path) {
  const HiveKey* key = &hive.Root();
  for (const char* name : path) {
    key = key->Find(U16(name));
    if (!key) throw std::runtime_error(std::string("no key ") + name);
  }
  return *key;
}

TEST(Hive, WineHiveSavesByteForByte) {
  // Wine's own output reproduces exactly, including header, times, class, link flag and wrapped
  // hex lines.
  const auto hive = Hive::Parse(kWineHive, kNow);
  ASSERT_TRUE(hive);
  EXPECT_EQ(hive->Serialize(), kWineHive);
}

TEST(Hive, ValuesLoadWithTheirTypesAndData) {
  const auto hive = Hive::Parse(kWineHive, kNow);
  ASSERT_TRUE(hive);
  // Lookup ignores case: "software" and "VELMORA" find the keys as written.
  const HiveKey& sortiva = At(*hive, {"software", "VELMORA", "Sortiva"});
  // An empty hex: is empty binary. hex(1) with an odd byte count keeps the raw bytes a\0b with no
  // terminator, and hex(4) with two bytes stays two bytes. \1 and \0017 both give 0x01, the latter
  // followed by a literal 7 because an octal escape takes at most three digits. \e gives 0x1b, and
  // \x00df is one four-digit character.
  const struct {
    const char* name;
    uint32_t type;
    Bytes data;
  } cases[] = {
      {"Bin", regType::Binary, ""},
      {"Dword", regType::Dword, "\x1a\0\0\0"s},
      {"Escapes", regType::Sz,
       Sz("tab\there\nnew \"quoted\" back\\slash \a\x01 \x01"
          "7 \x1b")},
      {"Expand", regType::ExpandSz, Sz("%SystemRoot%\\system32")},
      {"Multi", regType::MultiSz, Sz("one"s + '\0' + "two"s + '\0')},
      {"NoneEmpty", regType::None, ""},
      {"Odd", regType::Sz, "a\0b"s},
      {"ShortDword", regType::Dword, "\x01\x02"s},
      {"Umlaut", regType::Sz, Sz("Grüße €€!")},
  };
  for (const auto& c : cases) {
    const HiveValue* value = sortiva.FindValue(U16(c.name));
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->type, c.type) << c.name;
    EXPECT_EQ(value->data, c.data) << c.name;
  }
  EXPECT_EQ(sortiva.ClassName(), U16("Velmora \"Klasse\""));
  // modified comes from the #time line, not from the seconds on the key line.
  EXPECT_EQ(sortiva.modified, 0x1da1747c8499a07ull);
  EXPECT_TRUE(At(*hive, {"System", "CurrentControlSet"}).isLink);
  // Escaped brackets on a key line are unescaped in the name.
  EXPECT_NE(At(*hive, {"Software"}).Find(U16("Odd[name]")), nullptr);
  // The @ line is the default value, whose name is empty.
  EXPECT_EQ(At(*hive, {"Software", "Classes", ".TXT"}).FindValue(u"")->data, Sz("txtfile"));
}

TEST(Hive, RawUtf8IsReadAndWrittenAsEscapes) {
  // Raw UTF-8 in the file is decoded. Saving writes it as \x escapes, with a character beyond
  // UTF-16's basic plane as two surrogate escapes, and adds the #time line the input lacked.
  const std::string text =
      "WINE REGISTRY Version 2\n\n[Gr\xC3\xBC\xC3\x9F"
      "e] 1700000000\n"
      "\"K\xC3\xA4se\"=\"\xE2\x82\xAC"
      "5 \xF0\x9F\x98\x80\"\n";
  const auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  const HiveKey& key = At(*hive, {"GRÜßE"});
  // Value names also match regardless of case, ä included.
  EXPECT_EQ(key.FindValue(U16("käse"))->data, Sz("€5 😀"));
  EXPECT_EQ(hive->Serialize(),
            "WINE REGISTRY Version 2\n\n[Gr\\xfc\\x00dfe] 1700000000\n#time=1da1747c66d0000\n"
            "\"K\\xe4se\"=\"\\x20ac5 \\xd83d\\xde00\"\n");
}

// Lines that do not parse stay where they were. Values with bad data load as empty REG_NONE under
// their names, while a line without = and a garbage line load nothing, yet the whole text saves
// back unchanged.
TEST(Hive, UnreadableLinesLoadAsWineLoadsThemAndSaveAsTheyWere) {
  const std::string text =
      "WINE REGISTRY Version 2\n"
      "\n[K] 1700000000\n"
      "#time=1da1747c66d0000\n"
      "; a comment before the values\n"
      "\"Broken\"=hex:1,2,zz\n"
      "\"Good\"=dword:ffffffff\n"
      "\"Long\"=hex:01,02,\\\n"
      "  03,zz\n"
      "\"NoEquals\" \"x\"\n"
      "garbage line\n"
      "\"Quad\"=qword:0000000100000002\n"
      "\"Unclosed\"=\"no end\n"
      "\n[K\\\\Sub] 1700000000\n"
      "#time=1da1747c66d0000\n"
      "\"x\"=\"1\"\n";
  auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  const HiveKey& key = At(*hive, {"K"});
  for (const char* name : {"Broken", "Long", "Quad", "Unclosed"}) {
    ASSERT_NE(key.FindValue(U16(name)), nullptr) << name;
    EXPECT_EQ(key.FindValue(U16(name))->type, regType::None) << name;
    EXPECT_TRUE(key.FindValue(U16(name))->data.empty()) << name;
  }
  EXPECT_EQ(key.FindValue(u"NoEquals"), nullptr);
  EXPECT_EQ(key.FindValue(u"Good")->data, "\xff\xff\xff\xff"s);
  EXPECT_EQ(hive->Serialize(), text);

  // A write beside them, and the deletion of the value the garbage followed, keep them.
  HiveKey& changed = hive->Root().Add(u"K");
  changed.SetValue(u"Good", regType::Dword, "\1\0\0\0"s);
  changed.RemoveValue(u"Long");
  changed.SetValue(u"Unclosed", regType::Sz, Sz("now"));
  std::string expected = text;
  expected.replace(expected.find("ffffffff"), 8, "00000001");
  expected.erase(expected.find("\"Long\""),
                 expected.find("\"NoEquals") - expected.find("\"Long\""));
  const std::string unclosed = "\"Unclosed\"=\"no end";
  expected.replace(expected.find(unclosed), unclosed.size(), "\"Unclosed\"=\"now\"");
  EXPECT_EQ(hive->Serialize(), expected);
}

// A key line the loader cannot read keeps its place with everything up to the next key, and
// what is saved loads back to the same text.
TEST(Hive, MalformedKeyLinesAreKept) {
  // Each case names text that must survive in the save; the save must then load and save to
  // itself, so the kept text stays stable.
  const struct {
    std::string text;
    std::string kept;
  } cases[] = {
      {"WINE REGISTRY Version 2\n\n\n\n\n[", "\n["},
      {"WINE REGISTRY Version 2\n\n[unterminated\n\"a\"=\"1\"\n\n[Good] 1700000000\n",
       "[unterminated\n\"a\"=\"1\"\n"},
      {"WINE REGISTRY Version 2\n\n[Good] 1700000000\n\n[\\\\rooted] 1\n\"a\"=\"1\"\n",
       "[\\\\rooted] 1\n\"a\"=\"1\"\n"},
      // The unreadable key line goes after the values of the key that is loaded again after
      // it; the continuation swallows the key line that follows it, as Wine's loader does.
      {"WINE REGISTRY Version 2\n[]\n[\n[]\n\"\"=hex:\\\n[]", "\"\"=hex:\\\n[]\n[\n"},
      // A continuation at the end of the file ends the data.
      {"WINE REGISTRY Version 2\n[#]\n[]\n\"\"=hex:\\", "@=hex:\n"},
  };
  for (const auto& c : cases) {
    const auto hive = Hive::Parse(c.text, kNow);
    ASSERT_TRUE(hive) << c.text;
    const std::string saved = hive->Serialize();
    EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
    const auto again = Hive::Parse(saved, kNow);
    ASSERT_TRUE(again) << saved;
    EXPECT_EQ(again->Serialize(), saved);
  }
}

// CR LF endings are detected and also used for new lines, so no bare "\n\n" appears after adding a
// value.
TEST(Hive, CarriageReturnLineEndsAreReadAndKept) {
  const std::string text =
      "WINE REGISTRY Version 2\r\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\r\n"
      "\r\n[Software\\\\Velmora] 1700000000\r\n#time=1da1747c66d0000\r\n"
      "\"KDNR\"=\"12345\"\r\n";
  auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  EXPECT_EQ(At(*hive, {"Software", "Velmora"}).FindValue(u"KDNR")->data, Sz("12345"));
  EXPECT_EQ(hive->Serialize(), text);
  hive->Root().Add(u"Software").Add(u"Velmora").SetValue(u"New", regType::Sz, Sz("x"));
  EXPECT_NE(hive->Serialize().find("\"New\"=\"x\"\r\n"), std::string::npos);
  EXPECT_EQ(hive->Serialize().find("\n\n"), std::string::npos);
}

TEST(Hive, KeysDeeperThanWindowsAllowsMakeTheHiveCorrupt) {
  // Builds one key line that nests depth keys named k.
  const auto hiveOfDepth = [](size_t depth) {
    std::string path = "k";
    for (size_t i = 1; i < depth; ++i) path += "\\\\k";
    return "WINE REGISTRY Version 2\n\n[" + path + "] 1700000000\n";
  };
  // kMaxDepth levels load; one more level, or far more, makes Parse fail as a whole instead of
  // cutting the path.
  const auto deepest = Hive::Parse(hiveOfDepth(Hive::kMaxDepth), kNow);
  ASSERT_TRUE(deepest);
  EXPECT_FALSE(deepest->Serialize().empty());
  EXPECT_FALSE(Hive::Parse(hiveOfDepth(Hive::kMaxDepth + 1), kNow));
  EXPECT_FALSE(Hive::Parse(hiveOfDepth(40000), kNow));
}

TEST(Hive, SavesInWineOrderWhateverTheFileOrder) {
  const std::string text =
      "WINE REGISTRY Version 2\n\n"
      "[b\\\\y] 1700000000\n\"z\"=\"1\"\n\"A\"=\"2\"\n"
      "[B\\\\X] 1700000001\n"
      "[_under] 1700000002\n"
      "[a] 1700000003\n";
  // Keys given out of order save as _under, a, b\\X, b\\y, and values within a key sort the same
  // way. The later key line spelled B merges into the key first spelled b.
  const auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  const std::string saved = hive->Serialize();
  // "_" sorts before letters because names compare in lower case.
  const size_t under = saved.find("[_under]");
  const size_t a = saved.find("[a]");
  const size_t x = saved.find("[b\\\\X]");
  const size_t y = saved.find("[b\\\\y]");
  EXPECT_LT(under, a);
  EXPECT_LT(a, x);
  EXPECT_LT(x, y);
  EXPECT_LT(saved.find("\"A\"=\"2\""), saved.find("\"z\"=\"1\""));
  // The first spelling of a name is kept.
  EXPECT_EQ(saved.find("[B\\\\"), std::string::npos);
}

TEST(Hive, TimesComeFromTheTimeLineOrTheKeyLine) {
  const std::string text = "WINE REGISTRY Version 2\n\n[A\\\\B] 1700000000\n[C]\n";
  const auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  // A key line's seconds become ticks: seconds times kTicksPerSecond plus kTicks1970.
  const uint64_t fromLine = 1700000000ull * Hive::kTicksPerSecond + Hive::kTicks1970;
  EXPECT_EQ(At(*hive, {"A", "B"}).modified, fromLine);
  EXPECT_EQ(At(*hive, {"A"}).modified, fromLine);  // created on the way, takes its child's
  // [C] carries no seconds, so it takes the time passed to Parse.
  EXPECT_EQ(At(*hive, {"C"}).modified, kNow);
}

// The seconds after a key's name are read as the C library's " %u" reads them.
TEST(Hive, KeyLineSecondsAreReadAsScanfReadsThem) {
  const auto ticks = [](uint64_t seconds) {
    return seconds * Hive::kTicksPerSecond + Hive::kTicks1970;
  };
  // As with scanf, blanks and tabs before the number are skipped, a + sign and leading zeros are
  // accepted, digits stop at the first non-digit, and 4294967295 still fits. Text with no digits
  // leaves the key at kNow.
  const struct {
    std::string rest;
    uint64_t modified;
  } cases[] = {
      {" 1700000000", ticks(1700000000)},
      {"\t42", ticks(42)},
      {"  0042abc", ticks(42)},
      {" 4294967295", ticks(4294967295)},
      {" +7", ticks(7)},
      {" x", kNow},
      {"", kNow},
      {" 123456789", ticks(123456789)},
  };
  for (const auto& c : cases) {
    const auto hive = Hive::Parse("WINE REGISTRY Version 2\n\n[K]" + c.rest + "\n", kNow);
    ASSERT_TRUE(hive) << c.rest;
    EXPECT_EQ(At(*hive, {"K"}).modified, c.modified) << c.rest;
  }
}

// Empty text, a regedit export and a different version header are all refused.
TEST(Hive, RefusesTextThatIsNoHive) {
  EXPECT_FALSE(Hive::Parse("", kNow));
  EXPECT_FALSE(Hive::Parse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\x]\n", kNow));
  EXPECT_FALSE(Hive::Parse("WINE REGISTRY Version 1\n", kNow));
}

TEST(Hive, NewHiveHasTheHeaderWineWrites) {
  // A new hive writes Wine's header with the given relative path and a root key line. A key added
  // with a time and a value then round-trips and is found by lower-case names.
  Hive hive("\\\\User\\\\.Default", kNow);
  EXPECT_EQ(hive.Serialize(),
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\.Default\n\n#arch=win64\n"
            "\n[] 1705526400\n#time=1da498aed83c000\n");
  HiveKey& key = hive.Root().Add(u"Environment");
  key.modified = kNow;
  key.SetValue(u"TEMP", regType::ExpandSz, Sz("%USERPROFILE%\\Temp"));
  const auto reloaded = Hive::Parse(hive.Serialize(), kNow);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->Serialize(), hive.Serialize());
  EXPECT_EQ(At(*reloaded, {"environment"}).FindValue(u"temp")->data, Sz("%USERPROFILE%\\Temp"));
}

// Binary data is written in lines of at most 25 bytes, the first shortened by the value's name;
// strings are escaped between runs of plain characters. Whatever the lengths, a save loads back
// to the same values and saves again to the same text.
TEST(Hive, LongDataAndNamesSaveAndLoadBack) {
  // Name lengths surround the point where the first data line fills up, and data lengths surround
  // the 25-byte line, so every wrapping case is saved and reloaded.
  Hive hive("\\\\Machine", kNow);
  HiveKey& key = hive.Root().Add(u"Data");
  key.modified = kNow;
  Bytes data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 37);
  for (const size_t nameLength : {0, 1, 60, 73, 74, 75, 90, 200}) {
    for (const size_t dataLength : {0, 1, 24, 25, 26, 50, 51, 300}) {
      // The suffix encodes the data length, so each pair gets its own value: length 51 gives "_z"
      // plus one 'z', since 51 % 26 = 25 and 51 / 26 = 1, while length 26 gives "_az".
      const std::u16string name = std::u16string(nameLength, u'n') + u"_" +
                                  std::u16string(1, u'a' + dataLength % 26) +
                                  std::u16string(dataLength / 26, u'z');
      key.SetValue(name, regType::Binary, data.substr(0, dataLength));
    }
  }
  key.SetValue(u"Mixed \"quoted\" \\ \tü€", regType::Sz,
               Sz("plain \"quoted\"\\back\x01\x7f ü€ 0123 end"));
  const std::string saved = hive.Serialize();
  const auto reloaded = Hive::Parse(saved, kNow);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->Serialize(), saved);
  const HiveKey& loaded = At(*reloaded, {"Data"});
  ASSERT_EQ(loaded.Values().size(), key.Values().size());
  for (size_t i = 0; i < key.Values().size(); ++i) {
    EXPECT_EQ(loaded.Values()[i].name, key.Values()[i].name);
    EXPECT_EQ(loaded.Values()[i].data, key.Values()[i].data);
  }
  // Every continuation line starts with two blanks and must stay within 80 characters.
  for (size_t line = 0, next = 0; line < saved.size(); line = next + 1) {
    next = saved.find('\n', line);
    if (saved.compare(line, 2, "  ") == 0) {
      EXPECT_LE(next - line, 80u) << saved.substr(line, 90);
    }
  }
}

// Sub-keys and values added, replaced and removed in any order stay sorted and whole, however
// often their lists grow and move; a hive moved elsewhere keeps them.
TEST(Hive, KeysAndValuesSurviveAnyOrderOfChanges) {
  // The hive lives in an optional so that it can be moved at the end, which checks that keys
  // survive a move of their owner.
  std::optional<Hive> hive(std::in_place, "\\\\Machine", kNow);
  HiveKey& key = hive->Root().Add(u"Lists");
  // Reference models keyed by lower-case name, mirroring the hive's case-insensitive names;
  // try_emplace and emplace keep the first spelling of a name, as the hive does.
  std::map<std::u16string, std::pair<std::u16string, Bytes>> values;  // by lower-case name
  std::map<std::u16string, std::u16string> subkeys;
  std::mt19937 random(7);
  for (int step = 0; step < 5000; ++step) {
    const int number = static_cast<int>(random() % 300);
    std::u16string name = U16("Name" + std::to_string(number));
    std::u16string lower = name;
    // Half the time the name is spelled with a lower-case n, so setting and removing see both
    // spellings of one name.
    if (random() % 2) name[0] = u'n';
    lower[0] = u'n';
    switch (random() % 4) {
      case 0: {
        const Bytes data(random() % 40, static_cast<char>('a' + step % 26));
        key.SetValue(name, regType::Binary, data);
        // Setting an existing value replaces its data but keeps the name as first spelled.
        values.try_emplace(lower, name, Bytes()).first->second.second = data;
        break;
      }
      case 1:
        // RemoveValue and Remove report whether something was there, and that must match the
        // model.
        EXPECT_EQ(key.RemoveValue(name), values.erase(lower) == 1);
        break;
      case 2: {
        bool created = false;
        // Add reports through created whether the key is new; an existing key is returned, not
        // replaced.
        key.Add(name, &created).SetValue(u"inner", regType::Dword, "\x01\x02\x03\x04");
        EXPECT_EQ(created, subkeys.emplace(lower, name).second);
        break;
      }
      default:
        EXPECT_EQ(key.Remove(name), subkeys.erase(lower) == 1);
    }
  }
  // The data of one value given as another's: both are kept.
  const auto first = values.begin();
  // The data argument refers into the value list that SetValue itself changes, yet both values
  // must end up with the right bytes.
  key.SetValue(u"copy", regType::Binary, key.FindValue(first->second.first)->data);
  values.try_emplace(u"copy", u"copy", first->second.second);

  const std::optional<Hive> moved = std::move(hive);
  const HiveKey& lists = At(*moved, {"Lists"});
  // Values and sub-keys come out in lower-case name order, which is the std::map order of the
  // models.
  ASSERT_EQ(lists.Values().size(), values.size());
  auto expected = values.begin();
  for (const HiveValue& value : lists.Values()) {
    EXPECT_EQ(value.name, expected->second.first);
    EXPECT_EQ(value.data, expected->second.second);
    ++expected;
  }
  ASSERT_EQ(lists.Subkeys().size(), subkeys.size());
  auto expectedKey = subkeys.begin();
  for (const HiveKey* subkey : lists.Subkeys()) {
    EXPECT_EQ(subkey->Name(), expectedKey->second);
    EXPECT_EQ(subkey->FindValue(u"inner")->data, "\x01\x02\x03\x04");
    ++expectedKey;
  }
}

// A hive file of many keys, as Wine writes it.
std::string ManyKeys(int count) {
  // Builds count keys in Wine's layout, each with a dword and a string, for tests that need text
  // larger than one read.
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";
  char key[200];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key,
                  "\n[Software\\\\Bench\\\\Key%06d\\\\Settings] 1700000000\n#time=1da1747c67fd687\n"
                  "\"Flags\"=dword:%08x\n\"Path\"=\"C:\\\\Programme\\\\Velmora\\\\%d\"\n",
                  i, i, i);
    text += key;
  }
  return text;
}

// Text that arrives in pieces of any size loads as the whole text does: lines, CR LF pairs
// and continuations split anywhere, and a file larger than what is held at a time.
TEST(Hive, AHiveReadInPiecesLoadsAsAWholeOne) {
  std::string crlf;
  // The same hive with CR LF line endings.
  for (const char c : kWineHive) crlf += c == '\n' ? "\r\n"s : std::string(1, c);
  // Lone CRs inside lines, a trailing CR and a continuation give splits in awkward places.
  const std::string unreadable =
      "WINE REGISTRY Version 2\r\n\r\n[K] 1700000000\r\n\"Long\"=hex:01,02,\\\r\n  03,zz\r\n"
      "garbage\rline\r\n\"A\"=\"x\ry\"\r\n\r";
  const std::string texts[] = {kWineHive, crlf, unreadable,
                               "WINE REGISTRY Version 2\n;; only a header\n", ManyKeys(3000)};
  for (const std::string& text : texts) {
    const auto whole = Hive::Parse(text, kNow);
    ASSERT_TRUE(whole) << text.substr(0, 200);
    const std::string saved = whole->Serialize();
    // Piece sizes run from 1 byte up to more than most of these texts, so small sizes hit every
    // split point.
    for (const size_t piece : {1, 2, 3, 7, 64, 100000}) {
      std::string_view rest = text;
      // The Source fills at most size bytes, further limited here to piece, and returns the count,
      // which is 0 at the end of the text.
      const Hive::Source read = [&](char* buffer, size_t size) -> int64_t {
        const size_t count = std::min({size, piece, rest.size()});
        std::copy_n(rest.data(), count, buffer);
        rest.remove_prefix(count);
        return static_cast<int64_t>(count);
      };
      // Starts as true, so the check below shows that Parse clears it on success.
      bool readFailed = true;
      const auto pieces = Hive::Parse(read, kNow, readFailed);
      EXPECT_FALSE(readFailed);
      ASSERT_TRUE(pieces) << piece;
      EXPECT_EQ(pieces->Serialize(), saved) << piece << " " << text.substr(0, 200);
    }
  }
  // Wine's own text, its CR LF form and the large file each save byte for byte.
  EXPECT_EQ(Hive::Parse(texts[0], kNow)->Serialize(), texts[0]);
  EXPECT_EQ(Hive::Parse(texts[1], kNow)->Serialize(), texts[1]);
  EXPECT_EQ(Hive::Parse(texts[4], kNow)->Serialize(), texts[4]);
}

// A read that fails, at the start or later, loads nothing.
TEST(Hive, AFailedReadLoadsNothing) {
  for (const size_t goodBytes : {0, 10, 5000}) {
    const std::string text = ManyKeys(100);
    size_t at = 0;
    // Delivers goodBytes bytes and then returns -1. Even 5000 is short of the 100-key text, so
    // every case fails partway through.
    const Hive::Source read = [&](char* buffer, size_t size) -> int64_t {
      if (at >= goodBytes) return -1;
      const size_t count = std::min(size, goodBytes - at);
      std::copy_n(text.data() + at, count, buffer);
      at += count;
      return static_cast<int64_t>(count);
    };
    // Starts as false, so the check below shows that Parse sets it.
    bool readFailed = false;
    EXPECT_FALSE(Hive::Parse(read, kNow, readFailed)) << goodBytes;
    EXPECT_TRUE(readFailed) << goodBytes;
  }
}

// Saving hands the text on in pieces, and stops at the first piece that could not be written.
TEST(Hive, SavingHandsTheTextOnInPieces) {
  const std::string text = ManyKeys(5000);
  const auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  std::vector<std::string> pieces;
  // A large hive reaches the sink in more than one piece, and the pieces join to the input text.
  EXPECT_TRUE(hive->Serialize([&](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  }));
  EXPECT_GT(pieces.size(), 1u);
  std::string joined;
  for (const auto& piece : pieces) joined += piece;
  EXPECT_EQ(joined, text);

  int calls = 0;
  // A sink that returns false on its first call stops the save at once, and Serialize reports the
  // failure.
  EXPECT_FALSE(hive->Serialize([&](std::string_view) { return ++calls > 1; }));
  EXPECT_EQ(calls, 1);
}

// A file of only its header lines keeps them.
TEST(Hive, AHiveWithoutKeysIsAllHeader) {
  const std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  const auto hive = Hive::Parse(text, kNow);
  ASSERT_TRUE(hive);
  // Only the header part is compared; the save may go on after it.
  EXPECT_EQ(hive->Serialize().substr(0, text.size()), text);
}

}  // namespace
}  // namespace velmora
