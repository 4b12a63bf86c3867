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
  if (sqlite3_open((folder + "/data/submissions.db").c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT stored_file FROM submissions WHERE id = ?", -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, number);
    if (sqlite3_step(query) == SQLITE_ROW) {
      file = folder + "/data/" + reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return file;
}

LocalServer::LocalServer(server::ServerApp::Options options) {
  app_ = std::make_unique<server::ServerApp>(std::move(options));
  app_->Register(server_);
  server_.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
    std::string text = request.version + "|" + request.get_header_value("User-Agent") + "|" +
                       request.get_header_value("X-Velmora") + "|" +
                       request.get_header_value("Accept-Encoding");
    response.set_header("X-Answer", "42");
    response.set_content(text, "text/plain");
  });
  server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("gone", "text/plain");
  });
  server_.Get("/utf16", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("H\0i\0\xE4\0"s, "text/plain");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no port for the test server");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LocalServer::~LocalServer() {
  Stop();
}

void LocalServer::Stop() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace velmora::testing
