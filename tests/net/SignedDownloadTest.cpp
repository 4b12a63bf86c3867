/*
 * Tests SignedDownload::Fetch against a local server whose downloads folder the fixture fills,
 * plus RawPeer answers for an error page, an empty body and a cut body. A program comes back only
 * when its signature verifies with the given public key. Every refusal carries a problem text that
 * begins with the expected prefix and sets downloadFailed only where the transfer itself failed.
 * The signature is fetched before the program.
 */
#include "net/SignedDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LocalServer.h"
#include "RawPeer.h"
#include "base/Utf8Text.h"
#include "codec/DownloadSignature.h"
#include "codec/Ed25519.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A server whose downloads folder holds "remote.exe", signed with a fresh key; "renamed.exe"
// is the same program with the same signature under another name, "unsigned.exe" has none, and
// "page.exe" is answered with an error page.
class SignedDownloadTest : public ::testing::Test {
 protected:
  // Runs while server_ is being built, so the files exist before the server starts. This works
  // because folder_ and keys_ are declared, and so initialized, before server_.
  static server::ServerApp::Options Options(const std::string& folder,
                                            const Ed25519::KeyPair& keys) {
    auto options = testing::LocalServer::OptionsIn(folder);
    options.downloadsFolder = folder + "/downloads";
    std::filesystem::create_directories(options.downloadsFolder);
    // Signed over the name "remote.exe", so the identical bytes and signature under "renamed.exe"
    // are expected to fail.
    const std::string signature =
        *DownloadSignature::Sign(keys.privateKeyHex, "remote.exe", kProgram);
    for (const char* name : {"remote.exe", "renamed.exe", "unsigned.exe"}) {
      std::ofstream(options.downloadsFolder + "/" + name, std::ios::binary) << kProgram;
    }
    for (const char* name : {"remote.exe.sig", "renamed.exe.sig"}) {
      std::ofstream(options.downloadsFolder + "/" + name, std::ios::binary) << signature;
    }
    return options;
  }

  // The s suffix keeps the embedded null byte and everything after it; a plain literal would end
  // there.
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

// The browser may try only where the download itself failed.
TEST_F(SignedDownloadTest, NothingComesBackUnlessTheSignatureVerifies) {
  // A second, unrelated key pair, so remote.exe's valid signature cannot verify against it.
  const std::string otherKey = Ed25519::Generate()->publicKeyHex;
  testing::RawPeer page(
      {{"HTTP/1.0 404 Not Found\r\nContent-Length: 27\r\n\r\n"
        "<html>Nicht gefunden</html>"}});
  testing::RawPeer empty({{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}});
  // Announces 1000 bytes but sends only a few before closing, so the body is short.
  testing::RawPeer cut({{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nMZ nur ein Teil"}});
  const struct {
    std::string server;
    const char* name;
    std::string key;
    const char* problem;
    bool downloadFailed;
  } cases[] = {
      {base_, "remote.exe", otherKey, "Die Signatur von remote.exe ist ungültig", false},
      {base_, "renamed.exe", keys_.publicKeyHex, "Die Signatur von renamed.exe ist ungültig",
       false},
      {base_, "unsigned.exe", keys_.publicKeyHex,
       "Zu unsigned.exe liefert der Server keine Signatur", false},
      {base_, "missing.exe", keys_.publicKeyHex, "Der Server hat missing.exe nicht geliefert",
       false},
      {page.Url(""), "page.exe", keys_.publicKeyHex,
       "Der Server hat page.exe nicht geliefert (Status 404)", false},
      {empty.Url(""), "empty.exe", keys_.publicKeyHex, "Der Download von ", true},
      {cut.Url(""), "cut.exe", keys_.publicKeyHex, "Der Download von ", true},
      {"http://127.0.0.1:1", "remote.exe", keys_.publicKeyHex, "Der Download von ", true},
      {base_, "remote.exe", "", "Es ist kein Schlüssel", false},
      {base_, "../server.key", keys_.publicKeyHex, "Ungültiger Dateiname", false},
  };
  for (const auto& c : cases) {
    const auto result = SignedDownload::Fetch(http_, c.server, c.name, c.key);
    EXPECT_FALSE(result.program) << c.name;
    // rfind at position 0 tests for a prefix, so the "Der Download von " cases check only the
    // start of the text.
    EXPECT_EQ(result.problem.rfind(c.problem, 0), 0u) << result.problem;
    EXPECT_EQ(result.downloadFailed, c.downloadFailed) << c.name;
  }
}

// The signature comes first: what is counted after `beforeProgram` is the program alone.
TEST_F(SignedDownloadTest, TheProgramIsFetchedLast) {
  size_t counted = 0;
  http_.SetDownloadEvents(true);
  // The events hand on text: one character per byte of the program.
  http_.Events.PackageArrived = [&](std::string_view chunk, bool&) {
    // Counts characters rather than bytes, which the text events make equal to the program's byte
    // count.
    counted += Utf8Text::Length(chunk);
  };
  // The callback zeroes the count, so only chunks arriving after it are counted. The total equals
  // the program's size only if the signature came before.
  SignedDownload::Fetch(http_, base_, "remote.exe", keys_.publicKeyHex, [&] { counted = 0; });
  EXPECT_EQ(counted, kProgram.size());
}

}  // namespace
}  // namespace velmora
