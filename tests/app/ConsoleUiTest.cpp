#include "app/ConsoleUi.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

// Nobody to ask: each box is written out, each question answered with its negative, and what
// needs a dialog is refused at once.
TEST(ConsoleUi, WritesBoxesAndDeclinesEverything) {
  std::ostringstream out;
  ConsoleUi ui(out);
  const struct {
    Ui::Buttons buttons;
    Ui::Answer answer;
    const char* written;
  } cases[] = {
      {Ui::Buttons::Ok, Ui::Answer::Ok, "VelmoraST: Zeile 1\nZeile 2\n"},
      {Ui::Buttons::OkCancel, Ui::Answer::Cancel,
       "VelmoraST: Zeile 1\nZeile 2\n(ohne Bildschirm beantwortet: Abbrechen)\n"},
      {Ui::Buttons::YesNo, Ui::Answer::No,
       "VelmoraST: Zeile 1\nZeile 2\n(ohne Bildschirm beantwortet: Nein)\n"},
  };
  for (const auto& c : cases) {
    out.str("");
    EXPECT_EQ(ui.MessageBox("Zeile 1\r\nZeile 2", "", c.buttons), c.answer);
    EXPECT_EQ(out.str(), c.written);
  }
  std::string user = "hans", password = "x";
  EXPECT_FALSE(ui.PromptCredentials("Proxy", user, password));
  EXPECT_EQ(user, "hans");
  EXPECT_FALSE(ui.PickFolder("Ordner", "", "/"));
  Ui::FileDialog dialog;
  dialog.title = "Save Protocol";
  EXPECT_FALSE(ui.AskFile(dialog));
  EXPECT_NE(out.str().find("Save Protocol: ohne Bildschirm nicht möglich."), std::string::npos);
}

}  // namespace
}  // namespace velmora
