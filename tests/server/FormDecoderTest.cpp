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
    FormDecoder decoder(FormDecoder::Options{folder.Path(), 1000});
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
  FormDecoder nowhere(FormDecoder::Options{folder.Path() + "/missing", 1000});
  EXPECT_TRUE(nowhere.Add("small=" + std::string(999, 's') + "&"));
  EXPECT_THROW(nowhere.Add("testresult=" + std::string(1000, 'x')), std::runtime_error);
}

FormRules Rules() {
  FormRules rules;
  rules.fields["testresult"] = {20, 413, true};
  rules.fields["signatur"] = {4};
  rules.fields["flag"] = {0};
  return rules;
}

// Under rules: known names once each, values within their limits; anything else is refused
// with the answer's status and text, whatever the cut of the body.
TEST(FormDecoder, RulesRefuseWhatTheyDoNotAllow) {
  const FormRules rules = Rules();
  const struct {
    std::string body;
    int status;  // 0: accepted
    std::string text;
  } cases[] = {
      {"testresult=Bericht&signatur=AB12\r\n", 0, ""},
      {"signatur=AB12&flag", 0, ""},
      {"signatur=AB12&other=1", 400, "ERROR : unknown form field"},
      {"other", 400, "ERROR : unknown form field"},
      {"=x", 400, "ERROR : unknown form field"},
      {"signatur=1&signatur=2", 400, "ERROR : the form field signatur is repeated"},
      {"signatur=ABCDE", 400, "ERROR : signatur is too long"},
      {"signatur=%41%42%43%44%45", 400, "ERROR : signatur is too long"},
      {"testresult=" + std::string(21, 'x'), 413, "ERROR : testresult is too large"},
      {"testresult=" + std::string(20, 'x') + "\r\n", 0, ""},
      {"testresult=%ZZ", 400, "ERROR : malformed form data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    for (size_t cut = 0; cut <= c.body.size(); ++cut) {
      FormDecoder decoder(FormDecoder::Options{"", SIZE_MAX, nullptr, nullptr, &rules});
      decoder.Add(c.body.substr(0, cut));
      decoder.Add(c.body.substr(cut));
      const auto form = decoder.Finish();
      ASSERT_EQ(form.has_value(), c.status == 0) << cut;
      if (c.status != 0) {
        ASSERT_TRUE(decoder.Problem()) << cut;
        EXPECT_EQ(decoder.Problem()->status, c.status) << cut;
        EXPECT_EQ(decoder.Problem()->text, c.text) << cut;
      }
    }
  }
}

// The memory all forms hold together is bounded: past it, values wait on the disk, and past
// the disk's room the body is refused with 503. Both are paid back when the forms end. The
// digest of a value is the same wherever it waited.
TEST(FormDecoder, SharedBudgetsForMemoryAndDisk) {
  testing::TempFolder folder;
  const FormRules rules = Rules();
  FormRules large = rules;
  large.fields["testresult"] = {1u << 20, 413, true};
  ByteBudget memory(16u << 10);
  ByteBudget disk(256u << 10);
  const std::string value(100000, 'v');
  const auto decode = [&](const std::string& body) {
    auto decoder = std::make_unique<FormDecoder>(
        FormDecoder::Options{folder.Path(), 256u << 10, &memory, &disk, &large});
    decoder->Add(body);
    return decoder;
  };
  {
    auto first = decode("signatur=AB&testresult=" + value);
    const auto form = first->Finish();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Value("testresult"), value);
    EXPECT_EQ(form->Size("testresult"), value.size());
    EXPECT_LE(memory.Used(), 16u << 10);
    EXPECT_GE(disk.Used(), value.size());
    Md5Stream expected;
    expected.Update(value);
    ASSERT_NE(form->Digest("testresult"), nullptr);
    EXPECT_EQ(form->Digest("testresult")->Bytes(), expected.Bytes());
    std::string pieces;
    EXPECT_TRUE(form->Pieces("testresult", [&](std::string_view piece) {
      EXPECT_LE(piece.size(), 64u << 10);
      pieces += piece;
      return true;
    }));
    EXPECT_EQ(pieces, value);
    std::string start;
    form->Pieces("testresult", [&start](std::string_view piece) {
      start += piece;
      return false;
    });
    EXPECT_EQ(start, value.substr(0, 64u << 10));
    // A second and a third body while the first is held: the disk's room runs out.
    auto second = decode("testresult=" + value);
    auto third = decode("testresult=" + value);
    ASSERT_TRUE(third->Problem());
    EXPECT_EQ(third->Problem()->status, 503);
    EXPECT_FALSE(third->Finish());
  }
  EXPECT_EQ(memory.Used(), 0u);
  EXPECT_EQ(disk.Used(), 0u);
  // Small values stay in memory while the budget allows it.
  auto small = decode("testresult=abc");
  EXPECT_GT(memory.Used(), 0u);
  EXPECT_EQ(disk.Used(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
}  // namespace velmora::server
