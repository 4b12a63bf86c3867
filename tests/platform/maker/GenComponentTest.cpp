/*
 * Tests GenComponent's factory of GenObject kinds, which hands objects only to a creator that
 * answers its challenge correctly. It also tests what those objects do: GenIdentity's computer ID,
 * GenStructure's length-prefixed fields, and GenCrypt's sealing of text under a key read from the
 * registry. Each Create call builds a fresh component over the same machine and facts, so changes
 * to either show in the next object.
 */
#include "platform/maker/GenComponent.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/VbError.h"
#include "fixtures/TestMachine.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenIdentity.h"
#include "platform/maker/GenStructure.h"
#include "platform/maker/modVLMSecurity.h"
#include "support/FixedFacts.h"

namespace velmora {
namespace {

// A creator that answers the challenge wrongly.
class Impostor : public ISignedCreator {
 public:
  // Always answers eight zeros, so the component has to refuse it.
  void Identify(std::string& pIdentStr) override { pIdentStr = "00000000"; }
};

class GenComponentTest : public ::testing::Test {
 protected:
  // A fresh component per call, so earlier changes to facts_ or the registry take effect.
  std::unique_ptr<GenObject> Create(int32_t kind) {
    return GenComponent(GenComponent::Edition::Products, machine_.Registry(), facts_,
                        machine_.Root())
        .CreateGenObject(kind, creator_);
  }
  std::string ComputerId() {
    return dynamic_cast<GenIdentity&>(*Create(GenObject::kIdentity)).GetComputerID(true);
  }

  testing::TestMachine machine_;
  FixedFacts facts_;
  SignedCreator creator_;
};

TEST_F(GenComponentTest, OnlyACreatorWithTheRightAnswerGetsObjects) {
  // privIdentify gives the same answer for the same input, a different one when a single character
  // changes, and eight characters even for a one-character input.
  EXPECT_EQ(modVLMSecurity::privIdentify("0123456789ABCDEF"),
            modVLMSecurity::privIdentify("0123456789ABCDEF"));
  EXPECT_NE(modVLMSecurity::privIdentify("0123456789ABCDEF"),
            modVLMSecurity::privIdentify("0123456789ABCDEE"));
  EXPECT_EQ(modVLMSecurity::privIdentify("x").size(), 8u);
  // The listed kinds are made as asked, while kind 4 is refused with a VbError.
  for (const int32_t kind : {2, 16, 32, 512, 2048}) EXPECT_EQ(Create(kind)->Kind(), kind);
  EXPECT_THROW(Create(4), VbError);
  Impostor impostor;
  try {
    GenComponent(GenComponent::Edition::Karomat, machine_.Registry(), facts_, machine_.Root())
        .CreateGenObject(GenObject::kIdentity, impostor);
    FAIL() << "an impostor got an object";
  } catch (const VbError& refused) {
    // The impostor's refusal carries error number 70.
    EXPECT_EQ(refused.Number(), 70);
  }
}

// Nine characters, the same every time for this machine, another for another machine or host.
TEST_F(GenComponentTest, TheComputerIdIsStable) {
  const std::string id = ComputerId();
  EXPECT_EQ(id.size(), 9u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"), std::string::npos);
  EXPECT_EQ(ComputerId(), id);
  facts_.identity = "fedcba9876543210fedcba9876543210";
  EXPECT_NE(ComputerId(), id);
  testing::TestMachine other;
  // Another machine root with the same facts gives another ID, so the ID depends on the machine
  // folder as well as the host.
  EXPECT_NE(GenIdentity(facts_, other.Root()).GetComputerID(), ComputerId());

  // A host without an identity: a random one, made once and kept with the machine.
  facts_.identity = "";
  const std::string kept = ComputerId();
  EXPECT_TRUE(std::filesystem::exists(machine_.Root() + "/.velmora-identity"));
  EXPECT_EQ(ComputerId(), kept);
}

TEST_F(GenComponentTest, StructureStringsCarryAnyText) {
  std::string structure;
  GenStructure::WriteField(structure, "HTTPSVR", "http://kr.example:8080/a;b:c");
  GenStructure::WriteField(structure, "User", "hans\r\nzwei");
  GenStructure::WriteField(structure, "Password", "");
  GenStructure::WriteField(structure, "User", "");
  EXPECT_EQ(GenStructure::ReadField(structure, "HTTPSVR"), "http://kr.example:8080/a;b:c");
  EXPECT_EQ(GenStructure::ReadField(structure, "User"), "");
  EXPECT_EQ(GenStructure::ReadField(structure, "Fehlt"), "");
  // Each field is written as name:length:text; so colons and semicolons inside the text need no
  // escaping, as in the 28-character address. Writing an existing name replaces its value in
  // place, as User shows.
  EXPECT_EQ(structure, "HTTPSVR:28:http://kr.example:8080/a;b:c;User:0:;Password:0:;");
  // A declared length past the end, or one that is not a number, reads as empty.
  EXPECT_EQ(GenStructure::ReadField("HTTPSVR:99:kurz;", "HTTPSVR"), "");
  EXPECT_EQ(GenStructure::ReadField("HTTPSVR:x:kurz;", "HTTPSVR"), "");
}

TEST_F(GenComponentTest, EncipheredSettingsWithTheConfiguredKey) {
  const auto object = Create(GenObject::kCrypt);
  auto& crypt = dynamic_cast<GenCrypt&>(*object);
  const std::string sealed = crypt.EncryptText("HTTPSVR:16:http://kr.büro;");
  EXPECT_NE(
      sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
      0u);
  // DecryptText reverses EncryptText, and text that was never sealed decrypts to empty.
  EXPECT_EQ(crypt.DecryptText(sealed, true, "registry", 0), "HTTPSVR:16:http://kr.büro;");
  EXPECT_EQ(crypt.DecryptText("kein Geheimtext"), "");

  // A different GenCryptKey makes a new object unable to read the old sealed text, while it still
  // reads its own.
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "GenCryptKey", "anderer");
  const auto otherObject = Create(GenObject::kCrypt);
  auto& other = dynamic_cast<GenCrypt&>(*otherObject);
  EXPECT_NE(other.DecryptText(sealed), "HTTPSVR:16:http://kr.büro;");
  EXPECT_EQ(other.DecryptText(other.EncryptText("x")), "x");
}

}  // namespace
}  // namespace velmora
