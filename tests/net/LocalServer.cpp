/*
 * Runs a real ServerApp on an ephemeral loopback port for client tests and adds pages that echo
 * what a client sent. It also reads back, from the server's SQLite store, which file a submission
 * was kept in. The destructor stops the server.
 */
#include "LocalServer.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace velmora::testing {

using namespace std::string_literals;

server::ServerApp::Options LocalServer::OptionsIn(const std::string& folder) {
  server::ServerApp::Options options;
  options.dataFolder = folder + "/data";
  options.speedTestBytes = 100000;
  return options;
}

std::string LocalServer::StoredFile(const std::string& folder, int64_t number) {
  sqlite3* db = nullptr;
  std::string file;
  // Returns an empty string when the store cannot be opened or has no row for that id;
  // sqlite3_close runs even after a failed open, because a failed open can still hand back a
  // handle that must be closed.
  if (sqlite3_open((folder + "/data/submissions.db").c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT stored_file FROM submissions WHERE id = ?", -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, number);
    if (sqlite3_step(query) == SQLITE_ROW) {
      // The stored name is taken as relative to the data folder, so "a.bin" becomes folder +
      // "/data/a.bin".
      file = folder + "/data/" + reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return file;
}

LocalServer::LocalServer(server::ServerApp::Options options, std::string host)
    : host_(std::move(host)) {
  using server::HttpRequest;
  using server::HttpResponse;
  app_ = std::make_unique<server::ServerApp>(std::move(options));
  app_->AddRoute("GET", "/echo", [](const HttpRequest& request) {
    HttpResponse response = HttpResponse::Text(
        200,
        request.version + "|" + request.Header("User-Agent") + "|" + request.Header("X-Velmora") +
            "|" + request.Header("Accept-Encoding"),
        "text/plain");
    response.headers.emplace_back("X-Answer", "42");
    return response;
  });
  app_->AddRoute("GET", "/missing",
                 [](const HttpRequest&) { return HttpResponse::Text(404, "gone", "text/plain"); });
  app_->AddRoute("GET", "/utf16", [](const HttpRequest&) {
    // The s suffix keeps the embedded NUL bytes; a plain literal would end the body after "H".
    return HttpResponse::Text(200, "H\0i\0\xE4\0"s, "text/plain");
  });
  // Port 0 lets the system choose a free port, and Listen returns it; zero or less means the
  // server could not listen.
  port_ = app_->Listen(host_, 0);
  if (port_ <= 0) throw std::runtime_error("no port for the test server");
}

LocalServer::~LocalServer() {
  Stop();
}

void LocalServer::Stop() {
  if (app_) app_->Stop();
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://" + host_ + ":" + std::to_string(port_) + path;
}

}  // namespace velmora::testing
