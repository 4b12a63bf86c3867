#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/ctlMultiButton.h"
#include "platform/host/Twips.h"

namespace velmora {
namespace {

// The list at an inner size given in twips.
class ButtonListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.resize(TwipsToPixels(4800), TwipsToPixels(4485));
    list_.show();
    list_.Events.Click = [this](std::string& key) { clicked_.push_back(key); };
  }

  ctlMultiButton list_;
  std::vector<std::string> clicked_;
};

TEST_F(ButtonListTest, TheFirstRowIsFilledThenRowsAreAdded) {
  ASSERT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.Row(0)->Button()->text(), "Button");
  list_.AddButton("  &Test  ", "Den PC\\nprüfen  ", "  Test ");
  ASSERT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.Row(0)->Button()->text(), "&Test");
  EXPECT_EQ(list_.Row(0)->Label()->text(), QString::fromUtf8("Den PC\r\nprüfen"));
  EXPECT_EQ(list_.Row(0)->Tag(), "Test");
  list_.AddButton("Nicht", "nie", "Never", true, true, false);
  EXPECT_EQ(list_.RowCount(), 1);
  list_.AddButton("&Senden", "Eine Zeile", "SendFile", true, false);
  ASSERT_EQ(list_.RowCount(), 2);
  EXPECT_EQ(list_.Row(1)->Label()->text(), "Eine Zeile");
  EXPECT_TRUE(list_.Row(1)->Button()->isEnabled());
  EXPECT_EQ(list_.Row(1)->height(), list_.Row(0)->height());
  EXPECT_EQ(list_.Row(1)->y() - list_.Row(0)->y(), TwipsToPixels(645));

  QTest::mouseClick(list_.Row(1)->Button(), Qt::LeftButton);
  QTest::mouseClick(list_.Row(0)->Button(), Qt::LeftButton);
  EXPECT_EQ(clicked_, (std::vector<std::string>{"SendFile", "Test"}));
}

// A call that adds nothing does not fill the first row either.
TEST_F(ButtonListTest, ANotAddedButtonLeavesTheFirstRowFree) {
  list_.AddButton("Nicht", "nie", "Never", true, true, false);
  list_.AddButton("Erste", "eins", "One");
  ASSERT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.Row(0)->Tag(), "One");
}

// Eight rows of 615 twips (pitch 645) in 4485: maximum (5130 div 645) - (4485 div 645) + 1 = 2.
TEST_F(ButtonListTest, TheScrollBarCoversTheRowsThatDoNotFit) {
  EXPECT_FALSE(list_.ScrollBar()->isEnabled());
  for (int i = 0; i < 8; ++i) list_.AddButton("B", "L", "K" + std::to_string(i));
  EXPECT_TRUE(list_.ScrollBar()->isEnabled());
  EXPECT_EQ(list_.ScrollBar()->maximum(), 2);
  EXPECT_EQ(list_.ScrollBar()->geometry(),
            QRect(TwipsToPixels(4800 - 285), 0, TwipsToPixels(285), TwipsToPixels(4485)));
  EXPECT_EQ(list_.Row(0)->width(), TwipsToPixels(4800 - 285));

  list_.ScrollBar()->setValue(2);
  EXPECT_EQ(list_.Row(2)->y(), 0);
  EXPECT_EQ(list_.Row(0)->y(), -TwipsToPixels(2 * 645));

  list_.resize(TwipsToPixels(4800), TwipsToPixels(6000));
  EXPECT_FALSE(list_.ScrollBar()->isEnabled());
}

// An arrow moves the list by one row, a click into the track by the rows in view (six here).
TEST_F(ButtonListTest, ScrollStepsAreRows) {
  for (int i = 0; i < 30; ++i) list_.AddButton("B", "L", "K" + std::to_string(i));
  QScrollBar* bar = list_.ScrollBar();
  ASSERT_GT(bar->maximum(), 12);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(list_.Row(1)->y(), 0);
  // A click into the track below the handle.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 25));
  EXPECT_EQ(bar->value(), 1 + 4485 / 645);
  EXPECT_EQ(list_.Row(7)->y(), 0);
}

// The label is centred left of the button, less a margin; the button keeps its size.
TEST(ButtonRow, LayOutInTwips) {
  ctlButtonEx row;
  row.resize(TwipsToPixels(4800), TwipsToPixels(930));
  row.SetLabelCaption("Zeile");
  const int labelWidth = PixelsToTwips(row.Label()->width());
  const int labelHeight = PixelsToTwips(row.Label()->height());
  EXPECT_EQ(row.Button()->size(), QSize(TwipsToPixels(1485), TwipsToPixels(405)));
  EXPECT_EQ(row.Button()->pos(),
            QPoint(TwipsToPixels(4800 - 30 - 1485), TwipsToPixels((930 - 405) / 2)));
  EXPECT_EQ(row.Label()->pos(), QPoint(TwipsToPixels((4800 - 90 - labelWidth - 1485) / 2),
                                       TwipsToPixels((930 - 60 - labelHeight) / 2)));
}

}  // namespace
}  // namespace velmora
