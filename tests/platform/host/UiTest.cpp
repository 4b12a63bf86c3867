/*
 * Checks what Ui::Get hands out: with no Ui installed it still returns an object whose every
 * answer amounts to cancelling, and while a ScriptedUi lives Get returns that one, which replays
 * scripted answers and records each message it is shown.
 */
#include "platform/host/Ui.h"

#include <gtest/gtest.h>

#include "support/ScriptedUi.h"

namespace velmora {
namespace {

// Without an installed Ui every question is cancelled.
TEST(Ui, NobodyToAskCancelsEverything) {
  ASSERT_EQ(Ui::Current(), nullptr);
  Ui& ui = Ui::Get();
  // Each answer is the declining choice of its button set; with Ok as the only button that choice
  // is Ok.
  EXPECT_EQ(ui.MessageBox("Text"), Ui::Answer::Ok);
  EXPECT_EQ(ui.MessageBox("Text", "", Ui::Buttons::OkCancel), Ui::Answer::Cancel);
  EXPECT_EQ(ui.MessageBox("Text", "", Ui::Buttons::YesNo), Ui::Answer::No);
  Ui::FileDialog dialog;
  EXPECT_FALSE(ui.AskFile(dialog));
  EXPECT_FALSE(ui.PickFolder("Ordner", "/tmp", "/"));
  std::string user = "u", password = "p";
  EXPECT_FALSE(ui.PromptCredentials("Proxy", user, password));
  EXPECT_EQ(user, "u");
}

TEST(Ui, TheProgramTitleStandsInForAMissingTitle) {
  testing::ScriptedUi scripted;
  EXPECT_EQ(&Ui::Get(), &scripted);
  scripted.AnswerMessage(Ui::Answer::Yes);
  EXPECT_EQ(Ui::Get().MessageBox("Weiter?", "", Ui::Buttons::YesNo), Ui::Answer::Yes);
  Ui::Get().MessageBox("Fertig", "Bericht");
  // Messages are recorded as "title|text"; the call with an empty title was recorded under
  // VelmoraST.
  EXPECT_EQ(scripted.Messages(), (std::vector<std::string>{"VelmoraST|Weiter?", "Bericht|Fertig"}));
}

}  // namespace
}  // namespace velmora
