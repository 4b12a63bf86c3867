#include "FormDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace velmora::server {
namespace {

using namespace std::string_literals;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct FormCase {
  std::string body;
  bool decodes;
  Fields fields;  // each looked up by name: the first of its name
};

const FormCase kCases[] = {
    {"testresult=Bericht+1%0D%0A&signatur=AB12\r\n",
     true,
     {{"testresult", "Bericht 1\r\n"}, {"signatur", "AB12"}}},
    {"a=%C4%e4&b=1=2&&c&=v", true, {{"a", "\xC4\xE4"}, {"b", "1=2"}, {"c", ""}, {"", "v"}}},
    {"a=1\r\nb=2\r\n\r\n", true, {{"a", "1\r\nb=2"}}},  // only line ends at the very end go
    {"a=%41%4", false, {}},
    {"a=%4\r\n", false, {}},
    {"a=%G1", false, {}},
    {"a=%\r\n", false, {}},
    {std::string(FormData::kMaxNameBytes, 'n') + "=1", true, {}},
    {std::string(FormData::kMaxNameBytes + 1, 'n') + "=1", false, {}},
    {"a=1" + std::string(FormDecoder::kMaxLineEnds, '\n'), true, {{"a", "1"}}},
    {"a=1" + std::string(FormDecoder::kMaxLineEnds + 1, '\n'), false, {}},
};

Fields Lookup(const FormData& form, const Fields& expected) {
  Fields found;
  for (const auto& [name, value] : expected)
    found.emplace_back(name, form.Value(name).value_or("?"));
  return found;
}

// Whole, cut in two at every place, and byte by byte: the same fields or the same refusal.
TEST(FormDecoder, AnyCutOfTheBodyDecodesTheSame) {
  for (const auto& example : kCases) {
    SCOPED_TRACE(example.body.substr(0, 40));
    std::vector<std::vector<std::string>> cuts;
    cuts.push_back({example.body});
    for (size_t at = 1; at < example.body.size() && at < 64; ++at) {
      cuts.push_back({example.body.substr(0, at), example.body.substr(at)});
    }
    std::vector<std::string> bytes;
    for (const char c : example.body) bytes.emplace_back(1, c);
    cuts.push_back(bytes);
    for (const auto& pieces : cuts) {
      FormDecoder decoder;
      for (const auto& piece : pieces) decoder.Add(piece);
      const auto form = decoder.Finish();
      ASSERT_EQ(form.has_value(), example.decodes) << pieces.size() << " pieces";
      if (form) {
        EXPECT_EQ(Lookup(*form, example.fields), example.fields);
      }
    }
  }
}

TEST(FormDecoder, RefusesTheSixtyFifthField) {
  std::string body;
  for (size_t i = 0; i < FormData::kMaxFields; ++i) body += "f" + std::to_string(i) + "=x&";
  ASSERT_TRUE(FormData::Parse(body).has_value());
  EXPECT_FALSE(FormData::Parse(body + "one=more").has_value());
  EXPECT_TRUE(FormData::Parse(body + "&&\r\n").has_value());
}

// A value past the memory size goes to a temporary file of the spool folder (the decoder
// fails when there is none); smaller ones never touch it. No name is left in the folder.
TEST(FormDecoder, SpoolsLargeValuesToUnnamedFiles) {
  testing::TempFolder folder;
  std::string large;
  for (int i = 0; i < 300000; ++i) large += static_cast<char>('a' + i % 26);
  {
    FormDecoder decoder(folder.Path(), 1000);
    decoder.Add("small=" + std::string(999, 's') + "&testresult=");
    for (size_t at = 0; at < large.size(); at += 7777) decoder.Add(large.substr(at, 7777));
    decoder.Add("&filename=%7BB64%7Dx.bin\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    const auto form = decoder.Finish();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Value("testresult"), large);
    EXPECT_EQ(form->Value("small"), std::string(999, 's'));
    EXPECT_EQ(form->Value("filename"), "{B64}x.bin");
  }
  FormDecoder nowhere(folder.Path() + "/missing", 1000);
  EXPECT_TRUE(nowhere.Add("small=" + std::string(999, 's') + "&"));
  EXPECT_THROW(nowhere.Add("testresult=" + std::string(1000, 'x')), std::runtime_error);
}

}  // namespace
}  // namespace velmora::server
