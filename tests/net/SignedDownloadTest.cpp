#include "net/SignedDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LocalServer.h"
#include "codec/Ed25519.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A server whose downloads folder holds "remote.exe", signed with a fresh key.
class SignedDownloadTest : public ::testing::Test {
 protected:
  static server::ServerApp::Options Options(const std::string& folder,
                                            const Ed25519::KeyPair& keys) {
    auto options = testing::LocalServer::OptionsIn(folder);
    options.downloadsFolder = folder + "/downloads";
    options.signingKeyFile = folder + "/server.key";
    std::filesystem::create_directories(options.downloadsFolder);
    std::ofstream(options.signingKeyFile) << keys.privateKeyHex;
    std::ofstream(options.downloadsFolder + "/remote.exe", std::ios::binary) << kProgram;
    return options;
  }

  static inline const std::string kProgram = "MZ\x90\0\x81\x8D\xFF program"s;
  testing::TempFolder folder_;
  const Ed25519::KeyPair keys_ = *Ed25519::Generate();
  testing::LocalServer server_{Options(folder_.Path(), keys_)};
  const std::string base_ = server_.Url("");
  vlmHTTP http_;
};

TEST_F(SignedDownloadTest, AVerifiedProgramArrivesByteForByte) {
  const auto result = SignedDownload::Fetch(http_, base_, "remote.exe", keys_.publicKeyHex);
  ASSERT_TRUE(result.program) << result.problem;
  EXPECT_EQ(*result.program, kProgram);
  EXPECT_EQ(result.problem, "");
}

TEST_F(SignedDownloadTest, NothingComesBackUnlessTheSignatureVerifies) {
  const std::string otherKey = Ed25519::Generate()->publicKeyHex;
  const struct {
    const char* name;
    std::string key;
    const char* problem;
  } cases[] = {
      {"remote.exe", otherKey, "Die Signatur von remote.exe ist ungültig"},
      {"remote.exe", "", "Es ist kein Schlüssel"},
      {"missing.exe", keys_.publicKeyHex, "Der Download von "},
      {"../server.key", keys_.publicKeyHex, "Ungültiger Dateiname"},
  };
  for (const auto& c : cases) {
    const auto result = SignedDownload::Fetch(http_, base_, c.name, c.key);
    EXPECT_FALSE(result.program) << c.name;
    EXPECT_EQ(result.problem.rfind(c.problem, 0), 0u) << result.problem;
  }
}

}  // namespace
}  // namespace velmora
