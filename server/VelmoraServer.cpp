// VelmoraServer: the maker's web server for the tool (reports, files, online test, data paths,
// status file, speed test, signed downloads).
#include <httplib.h>
#include <sys/stat.h>

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "ServerApp.h"
#include "base/modErrorService.h"
#include "codec/Ed25519.h"
#include "platform/files/HostFiles.h"
#include "platform/linux/LinuxProcess.h"

namespace {

// SIGTERM and SIGINT are taken by a thread of their own, not a handler: stopping the server
// is not safe inside a signal handler.
std::thread StopOnSignal(httplib::Server& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    if (received != 0) server.stop();
  });
}

constexpr const char* kUsage =
    "Usage: VelmoraServer [--listen HOST:PORT] [--data DIR] [--downloads DIR] [--key FILE]\n"
    "                     [--signature-key KEY] [--status-file FILE] [--speedtest-bytes N]\n"
    "                     [--max-file-bytes N (64 MiB)] [--max-store-bytes N (16 GiB)]\n"
    "       VelmoraServer keygen DIR   (writes server.key and public.key)\n";

int Keygen(const std::string& folder) {
  umask(077);  // the private key is readable by its owner only, from its first byte on
  const auto pair = velmora::Ed25519::Generate();
  std::filesystem::create_directories(folder);
  if (!pair ||
      velmora::HostFiles::Replace(folder + "/server.key", pair->privateKeyHex + "\n") != 0 ||
      velmora::HostFiles::Replace(folder + "/public.key", pair->publicKeyHex + "\n") != 0) {
    std::cerr << "Cannot write the key pair to " << folder << "\n";
    return 1;
  }
  std::cout << pair->publicKeyHex << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using velmora::server::ServerApp;
  velmora::LinuxProcess::InstallForThisProgram();
  // The server's failures go to its own log, standard error, never to files beside it.
  velmora::modErrorService::SetWriter(velmora::modErrorService::LinesTo(stderr));
  if (argc == 3 && std::string(argv[1]) == "keygen") return Keygen(argv[2]);
  ServerApp::Options options;
  std::string listen = "127.0.0.1:8080";
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      std::cerr << kUsage;
      return 1;
    }
    const std::string value = argv[++i];
    if (flag == "--listen") {
      listen = value;
    } else if (flag == "--data") {
      options.dataFolder = value;
    } else if (flag == "--downloads") {
      options.downloadsFolder = value;
    } else if (flag == "--key") {
      options.signingKeyFile = value;
    } else if (flag == "--signature-key") {
      options.signatureKey = value;
    } else if (flag == "--status-file") {
      options.statusFile = value;
    } else if (flag == "--speedtest-bytes") {
      options.speedTestBytes = std::strtoull(value.c_str(), nullptr, 10);
    } else if (flag == "--max-file-bytes") {
      options.maxFileBytes = std::strtoull(value.c_str(), nullptr, 10);
    } else if (flag == "--max-store-bytes") {
      options.maxStoreBytes = std::strtoull(value.c_str(), nullptr, 10);
    } else {
      std::cerr << kUsage;
      return 1;
    }
  }
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << kUsage;
    return 1;
  }
  try {
    ServerApp app(options, [](const std::string& line) { std::cerr << line << "\n"; });
    httplib::Server server;
    app.Register(server);
    std::thread stopper = StopOnSignal(server);
    const std::string host = listen.substr(0, colon);
    const int port = std::atoi(listen.substr(colon + 1).c_str());
    std::cerr << "VelmoraServer listening on " << host << ":" << port << "\n";
    const bool listened = server.listen(host.c_str(), port);
    if (!listened) {
      std::cerr << "Cannot listen on " << listen << "\n";
      // Ends the signal thread, which is still waiting.
      pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    if (!listened) return 1;
    std::cerr << "VelmoraServer stopped\n";
  } catch (const std::exception& error) {
    std::cerr << "VelmoraServer: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
