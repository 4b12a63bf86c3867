#pragma once

#include <memory>
#include <string>
#include <thread>

#include "ServerApp.h"

namespace velmora::testing {

// The maker's server on an ephemeral port of a loopback address (127.0.0.1 unless another of
// 127.0.0.0/8 is given), with the given options, and a
// few extra pages that show what a client sent:
//   /echo     the HTTP version and the User-Agent, X-Velmora and Accept-Encoding lines
//   /missing  404 with the body "gone"
//   /utf16    a UTF-16LE body
class LocalServer {
 public:
  explicit LocalServer(server::ServerApp::Options options, std::string host = "127.0.0.1");
  // Data under `folder`/data and a speed-test file of 100000 bytes.
  static server::ServerApp::Options OptionsIn(const std::string& folder);
  // The file the store keeps for submission `number` of a server made with OptionsIn(folder).
  static std::string StoredFile(const std::string& folder, int64_t number);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  // Ends the server; its port then refuses connections.
  void Stop();
  std::string Url(const std::string& path) const;

 private:
  std::unique_ptr<server::ServerApp> app_;
  std::string host_;
  int port_ = 0;
};

}  // namespace velmora::testing
