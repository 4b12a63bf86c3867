#include "base/modQuickSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/TextCompare.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using modQuickSort::MinSortStringBounds;
using modQuickSort::QuickSortStringBounds;
using Strings = std::vector<std::string>;

Strings RandomWords(std::mt19937& random, size_t count) {
  static const Strings kLetters = {"a", "A", "b", "B", "ä", "Ä"};
  std::uniform_int_distribution<size_t> length(0, 4);
  std::uniform_int_distribution<size_t> letter(0, 5);
  Strings words(count);
  for (auto& word : words) {
    for (size_t i = length(random); i > 0; --i) word += kLetters[letter(random)];
  }
  return words;
}

bool SortedBetween(const Strings& words, int first, int last, int mode) {
  for (int i = first; i < last; ++i) {
    if (CompareText(words[i], words[i + 1], mode) > 0) return false;
  }
  return true;
}

TEST(QuickSort, SortsOnlyTheGivenRange) {
  std::mt19937 random(20240131);
  for (const int mode : {0, 1}) {
    for (size_t size = 0; size < 60; ++size) {
      const Strings original = RandomWords(random, size + 4);
      Strings words = original;
      const int first = 2;
      const int last = static_cast<int>(size) + 1;
      QuickSortStringBounds(words, first, last, mode);
      EXPECT_TRUE(SortedBetween(words, first, last, mode)) << size;
      EXPECT_TRUE(std::is_permutation(words.begin() + first, words.begin() + last + 1,
                                      original.begin() + first));
      EXPECT_EQ(words[0], original[0]);
      EXPECT_EQ(words[1], original[1]);
      EXPECT_EQ(words[last + 1], original[last + 1]);
    }
  }
}

TEST(QuickSort, TextModeIgnoresCaseBinaryModeDoesNot) {
  Strings words = {"b", "B", "a", "Ä", "ä", "A"};
  QuickSortStringBounds(words, 0, 5, 0);
  EXPECT_EQ(words, (Strings{"A", "B", "a", "b", "Ä", "ä"}));
  QuickSortStringBounds(words, 0, 5, 1);
  EXPECT_EQ(FoldCase(words[0]), "a");
  EXPECT_EQ(FoldCase(words[1]), "a");
  EXPECT_EQ(FoldCase(words[2]), "b");
  EXPECT_EQ(FoldCase(words[3]), "b");
  EXPECT_EQ(FoldCase(words[4]), "ä");
}

TEST(QuickSort, EmptyAndSingleRangesChangeNothing) {
  const Strings original = {"c", "b", "a"};
  for (const auto& [first, last] : {std::pair{1, 1}, {2, 1}, {2, 0}, {5, 4}}) {
    Strings words = original;
    QuickSortStringBounds(words, first, last, 0);
    MinSortStringBounds(words, first, last, 0);
    EXPECT_EQ(words, original) << first << ".." << last;
  }
}

TEST(QuickSort, SelectionKeepsTheEarliestOfEqualElements) {
  Strings words = {"b", "A", "a"};
  MinSortStringBounds(words, 0, 2, 1);
  EXPECT_EQ(words, (Strings{"A", "a", "b"}));
}

TEST(QuickSort, RangeOutsideTheArrayIsLoggedAndLeftAlone) {
  testing::ErrorLogSandbox sandbox;
  Strings words = {"c", "b", "a"};
  QuickSortStringBounds(words, 0, 3, 0);
  MinSortStringBounds(words, -1, 1, 0);
  EXPECT_EQ(words, (Strings{"c", "b", "a"}));
  const auto entries = sandbox.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].find("Components\tmodQuickSort\r\nProcedure\tQuickSortStringBounds"),
            std::string::npos);
  EXPECT_NE(entries[1].find("Procedure\tMinSortStringBounds"), std::string::npos);
}

TEST(QuickSort, SwapStrExchangesWithoutCopying) {
  std::string a(100, 'a');
  std::string b(100, 'b');
  const char* aData = a.data();
  modQuickSort::SwapStr(a, b);
  EXPECT_EQ(b, std::string(100, 'a'));
  EXPECT_EQ(b.data(), aData);
}

}  // namespace
}  // namespace velmora
