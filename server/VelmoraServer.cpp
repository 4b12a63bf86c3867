// VelmoraServer: the maker's web server for the tool (reports, files, online test, data paths,
// status file, speed test, signed downloads).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HotlineAccounts.h"
#include "HotlineSessions.h"
#include "HotlineSite.h"
#include "IndexMigration.h"
#include "NumberFlag.h"
#include "ServerApp.h"
#include "base/Trim.h"
#include "base/modErrorService.h"
#include "codec/DownloadSignature.h"
#include "codec/Ed25519.h"
#include "codec/vlmCompZlib.h"
#include "platform/linux/HostFiles.h"
#include "platform/linux/LinuxProcess.h"

namespace {

// The largest download signed here.
constexpr uint64_t kMaxSignedBytes = 1ull << 30;

// SIGTERM and SIGINT are held back from the start and taken by the main thread once the server
// runs: stopping the server is not safe inside a signal handler.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

constexpr const char* kUsage =
    "Usage: VelmoraServer [--listen HOST:PORT] [--data DIR] [--downloads DIR]\n"
    "                     [--signature-key KEY] [--status-file FILE] [--speedtest-bytes N]\n"
    "                     [--max-file-bytes N (64 MiB)] [--max-store-bytes N (16 GiB)]\n"
    "                     [--connections N (1000)] [--connections-per-address N (64)]\n"
    "                     [--idle-seconds N (30)] [--threads N (4)] [--workers N (64)]\n"
    "                     [--head-seconds N (10)] [--heads-per-address N (8)]\n"
    "                     [--memory-bytes N (64 MiB)] [--spool-bytes N (4 GiB)]\n"
    "                     [--address-bytes-per-hour N (2 GiB)] [--instance NAME]\n"
    "                     [--db postgresql://HOST/DB (with --instance; password in ~/.pgpass)]\n"
    "                     [--hotline-listen HOST:PORT [--tls-cert FILE --tls-key FILE]\n"
    "                      [--trusted-proxy ADDRESS ...]]\n"
    "       VelmoraServer migrate --data DIR --db URL   (moves the SQLite index into\n"
    "                     PostgreSQL; every server of the store stopped)\n"
    "       VelmoraServer keygen DIR   (writes server.key and public.key)\n"
    "       VelmoraServer sign KEY FILE (writes FILE.sig, signed with the private key KEY)\n"
    "       VelmoraServer user add NAME [--data DIR] [--db URL]   (a hotline account; the password "
    "is\n"
    "                     asked for on the terminal or read as a line from standard input)\n"
    "       VelmoraServer user unlock|remove NAME [--data DIR] [--db URL]\n"
    "       VelmoraServer user list [--data DIR] [--db URL]\n";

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

// Signs a download offline, where the private key lives: the signature covers the file's name
// as the server hands it out and its bytes.
int Sign(const std::string& keyFile, const std::string& file) {
  std::string key;
  std::string bytes;
  if (velmora::HostFiles::Read(keyFile, key, 1024) != 0 ||
      velmora::HostFiles::Read(file, bytes, kMaxSignedBytes) != 0) {
    std::cerr << "Cannot read " << keyFile << " or " << file << "\n";
    return 1;
  }
  const std::string name = std::filesystem::path(file).filename().string();
  const auto signature =
      velmora::DownloadSignature::Sign(velmora::Trim(key, " \r\n\t"), name, bytes);
  if (!signature) {
    std::cerr << "The key in " << keyFile << " is no private Ed25519 key\n";
    return 1;
  }
  if (velmora::HostFiles::Replace(file + ".sig", *signature) != 0) {
    std::cerr << "Cannot write " << file << ".sig\n";
    return 1;
  }
  return 0;
}

// One line of standard input; on a terminal asked for twice without echo.
std::optional<std::string> ReadPassword() {
  const bool terminal = isatty(STDIN_FILENO) == 1;
  termios before{};
  if (terminal && tcgetattr(STDIN_FILENO, &before) == 0) {
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const auto line = [terminal](const char* prompt) -> std::optional<std::string> {
    if (terminal) std::cerr << prompt << std::flush;
    std::string text;
    if (!std::getline(std::cin, text)) return std::nullopt;
    // A line from a file written on Windows ends in CR, which is no part of the password.
    if (text.ends_with('\r')) text.pop_back();
    if (terminal) std::cerr << "\n";
    return text;
  };
  std::optional<std::string> password = line("Password: ");
  if (terminal && password && line("Again: ") != password) {
    std::cerr << "The two passwords differ\n";
    password.reset();
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  return password;
}

int Migrate(const std::string& dataFolder, const std::string& database) {
  try {
    const auto moved = velmora::server::IndexMigration::Run(dataFolder, database);
    std::cerr << moved.submissions << " submissions moved into the database\n";
    if (!moved.missingFiles.empty()) {
      std::cerr << moved.missingFiles.size() << " of them have no file in " << dataFolder
                << " (moved as they are):\n";
      for (const std::string& line : moved.missingFiles) std::cerr << "  " << line << "\n";
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "VelmoraServer: nothing moved: " << error.what() << "\n";
    return 1;
  }
}

int AddUser(const velmora::server::Index::Where& where, const std::string& name) {
  const std::optional<std::string> password = ReadPassword();
  if (!password) {
    std::cerr << "No password given\n";
    return 1;
  }
  std::filesystem::create_directories(where.dataFolder);
  velmora::server::HotlineAccounts accounts(where);
  std::string error;
  if (!accounts.Add(name, *password, error)) {
    std::cerr << "The account was not stored: " << error << "\n";
    return 1;
  }
  // Whoever is logged in with the old password is logged out.
  velmora::server::HotlineSessions(where).EndAll(name);
  std::cerr << "Account " << name << " stored\n";
  return 0;
}

// `user VERB [NAME] [--data DIR] [--db URL]`: the hotline's accounts.
int UserCommand(const std::string& verb, std::vector<std::string> arguments) {
  velmora::server::Index::Where where(velmora::server::ServerApp::Options().dataFolder);
  const bool named = verb != "list";
  std::string name;
  if (named && !arguments.empty()) {
    name = arguments.front();
    arguments.erase(arguments.begin());
  }
  bool understood = (!named || !name.empty()) && arguments.size() % 2 == 0;
  for (size_t i = 0; understood && i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == "--data") {
      where.dataFolder = arguments[i + 1];
    } else if (arguments[i] == "--db") {
      where.database = arguments[i + 1];
    } else {
      understood = false;
    }
  }
  if (!understood) {
    std::cerr << kUsage;
    return 1;
  }
  try {
    if (verb == "add") return AddUser(where, name);
    velmora::server::HotlineAccounts accounts(where);
    if (verb == "list") {
      for (const std::string& account : accounts.Names()) std::cout << account << "\n";
      return 0;
    }
    const bool known = verb == "unlock" ? accounts.Unlock(name) : accounts.Remove(name);
    if (!known) {
      std::cerr << "There is no account " << name << "\n";
      return 1;
    }
    if (verb == "remove") velmora::server::HotlineSessions(where).EndAll(name);
    std::cerr << "Account " << name << (verb == "unlock" ? " unlocked" : " removed") << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "VelmoraServer: " << error.what() << "\n";
    return 1;
  }
}

// The tool asks for the status file at every start; without it that answer is 404.
void WarnOfStatusFile(const std::string& file) {
  std::error_code error;
  if (file.empty()) {
    std::cerr << "VelmoraServer: no --status-file: /downloads/SVData.txt answers 404\n";
  } else if (!std::filesystem::is_regular_file(file, error)) {
    std::cerr << "VelmoraServer: the status file " << file
              << " is no file (yet): /downloads/SVData.txt answers 404 until it is\n";
  }
}

// Both ports together may hold 2000 connections, each a file descriptor: the soft limit (often
// 1024) goes up to what the system allows.
void OpenEnoughFiles() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
  setrlimit(RLIMIT_NOFILE, &files);
}

// Set once the server serves: a stop before that has nothing to finish.
std::atomic<bool> serving = false;

// Takes SIGTERM and SIGINT on a thread of its own. During the start (opening the index may wait
// for a database) the process ends at once; once it serves, `asked` tells the main thread.
void WatchStopSignals(const sigset_t& signals, std::promise<void>& asked) {
  std::thread([signals, &asked] {
    int received = 0;
    while (sigwait(&signals, &received) != 0) {
    }
    if (!serving) {
      static constexpr char kLine[] = "VelmoraServer: stopped before it served\n";
      [[maybe_unused]] const auto written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
      _exit(1);
    }
    asked.set_value();
  }).detach();
}

// A server told to stop is gone this soon, whatever its requests still wait for.
constexpr int kStopSeconds = 5;

// Ends the process after `seconds` unless it ended by then: answers still in work are given
// up, and what they wrote unfinished a start clears.
void EndWithin(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    static constexpr char kLine[] = "VelmoraServer: requests in work were given up at the stop\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(1);
  }).detach();
}

// The numeric flags, each with its range: a value outside it starts no server.
struct NumberSetting {
  velmora::server::NumberFlag flag;
  std::function<void(velmora::server::ServerApp::Options&, uint64_t)> set;
};

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = kKiB << 10;
constexpr uint64_t kGiB = kMiB << 10;
constexpr uint64_t kMostBytes = 1ull << 60;

const std::vector<NumberSetting>& NumberSettings() {
  using Options = velmora::server::ServerApp::Options;
  const auto limit = [](unsigned velmora::server::HttpDaemon::Limits::*field) {
    return [field](Options& options, uint64_t value) {
      options.limits.*field = static_cast<unsigned>(value);
    };
  };
  const auto bytes = [](uint64_t Options::*field) {
    return [field](Options& options, uint64_t value) { options.*field = value; };
  };
  static const std::vector<NumberSetting> settings = {
      {{"--speedtest-bytes", 0, kGiB, true}, bytes(&Options::speedTestBytes)},
      {{"--max-file-bytes", 1, velmora::vlmCompZlib::kMaxUncompressedLength, true},
       bytes(&Options::maxFileBytes)},
      {{"--max-store-bytes", kMiB, kMostBytes, true}, bytes(&Options::maxStoreBytes)},
      {{"--memory-bytes", kMiB, 64 * kGiB, true}, bytes(&Options::memoryBytes)},
      {{"--spool-bytes", 0, kMostBytes, true}, bytes(&Options::spoolBytes)},
      {{"--address-bytes-per-hour", kKiB, kMostBytes, true}, bytes(&Options::addressBytesPerHour)},
      {{"--connections", 1, 100000}, limit(&velmora::server::HttpDaemon::Limits::connections)},
      {{"--connections-per-address", 1, 100000},
       limit(&velmora::server::HttpDaemon::Limits::connectionsPerAddress)},
      {{"--idle-seconds", 1, 3600}, limit(&velmora::server::HttpDaemon::Limits::idleSeconds)},
      {{"--threads", 1, 64}, limit(&velmora::server::HttpDaemon::Limits::threads)},
      {{"--workers", 1, 1024}, limit(&velmora::server::HttpDaemon::Limits::workers)},
      {{"--head-seconds", 1, 300}, limit(&velmora::server::HttpDaemon::Limits::headSeconds)},
      {{"--heads-per-address", 1, 1000},
       limit(&velmora::server::HttpDaemon::Limits::headsPerAddress)},
  };
  return settings;
}

const NumberSetting* FindNumber(const std::string& flag) {
  for (const NumberSetting& setting : NumberSettings()) {
    if (flag == setting.flag.name) return &setting;
  }
  return nullptr;
}

// "HOST:PORT" as its two parts; nothing without a colon or with a port that is no number of
// 0 to 65535.
std::optional<std::pair<std::string, int>> Address(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string port = text.substr(colon + 1);
  int number = -1;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (error != std::errc() || end != port.data() + port.size() || number < 0 || number > 65535) {
    return std::nullopt;
  }
  return std::pair{text.substr(0, colon), number};
}

bool IsIpv4(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Where the hotline's pages are served, and how.
struct Hotline {
  std::string listen;
  std::vector<std::string> trustedProxies;
  std::string certificateFile;
  std::string keyFile;
};

// The hotline's pages on their own address: over TLS, or on a loopback address for a TLS
// proxy in front, since their login and cookies must never cross a network in the clear. Why
// the flags cannot be served; empty when they can.
std::string HotlineProblem(const Hotline& hotline) {
  const auto address = Address(hotline.listen);
  if (!address) return "--hotline-listen takes HOST:PORT";
  const bool tls = !hotline.certificateFile.empty() || !hotline.keyFile.empty();
  if (!tls && !address->first.starts_with("127.")) {
    return "without --tls-cert and --tls-key the hotline listens on a loopback address only";
  }
  return {};
}

std::unique_ptr<velmora::server::HotlineSite> StartHotline(const Hotline& hotline,
                                                           const std::string& dataFolder,
                                                           const std::string& database) {
  const auto address = Address(hotline.listen);
  const bool tls = !hotline.certificateFile.empty() || !hotline.keyFile.empty();
  velmora::server::HttpDaemon::Tls files;
  if (tls && (velmora::HostFiles::Read(hotline.certificateFile, files.certificate, 1u << 20) != 0 ||
              velmora::HostFiles::Read(hotline.keyFile, files.key, 1u << 20) != 0)) {
    throw std::runtime_error("cannot read " + hotline.certificateFile + " and " + hotline.keyFile);
  }
  velmora::server::HotlineSite::Options options;
  options.dataFolder = dataFolder;
  options.database = database;
  options.trustedProxies = hotline.trustedProxies;
  auto site = std::make_unique<velmora::server::HotlineSite>(options);
  const int port = site->Listen(address->first, address->second, tls ? &files : nullptr);
  if (port == 0) throw std::runtime_error("the hotline cannot listen on " + hotline.listen);
  std::cerr << "VelmoraServer hotline on " << (tls ? "https://" : "http://") << address->first
            << ":" << port << "/hotline/\n";
  return site;
}

}  // namespace

int main(int argc, char** argv) {
  using velmora::server::ServerApp;
  velmora::LinuxProcess::InstallForThisProgram();
  // A login's scrypt takes 16 MiB at once. With the C library's sliding threshold, blocks that
  // large soon come from each thread's own arena, which keeps them: every worker that ever ran
  // a login would hold 16 MiB for good. Fixed, they are mapped and given back each time.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  OpenEnoughFiles();
  // The server's failures go to its own log, standard error, never to files beside it.
  velmora::modErrorService::SetWriter(velmora::modErrorService::LinesTo(std::cerr));
  if (argc == 3 && std::string(argv[1]) == "keygen") return Keygen(argv[2]);
  if (argc == 6 && std::string(argv[1]) == "migrate" && std::string(argv[2]) == "--data" &&
      std::string(argv[4]) == "--db") {
    return Migrate(argv[3], argv[5]);
  }
  if (argc == 4 && std::string(argv[1]) == "sign") return Sign(argv[2], argv[3]);
  if (argc >= 3 && std::string(argv[1]) == "user") {
    const std::string verb = argv[2];
    if (verb == "add" || verb == "unlock" || verb == "remove" || verb == "list") {
      return UserCommand(verb, std::vector<std::string>(argv + 3, argv + argc));
    }
  }
  ServerApp::Options options;
  std::string listen = "127.0.0.1:8080";
  Hotline hotline;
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
    } else if (flag == "--signature-key") {
      options.signatureKey = value;
    } else if (flag == "--status-file") {
      options.statusFile = value;
    } else if (const NumberSetting* number = FindNumber(flag)) {
      const auto parsed = number->flag.Parse(value);
      if (!parsed) {
        std::cerr << "VelmoraServer: " << number->flag.Problem(value) << "\n";
        return 1;
      }
      number->set(options, *parsed);
    } else if (flag == "--instance") {
      if (!velmora::server::Submissions::ValidInstance(value)) {
        std::cerr << "VelmoraServer: --instance takes 1 to 32 letters, digits, \"-\" or \"_\"\n";
        return 1;
      }
      options.instance = value;
    } else if (flag == "--db") {
      options.database = value;
    } else if (flag == "--hotline-listen") {
      hotline.listen = value;
    } else if (flag == "--tls-cert") {
      hotline.certificateFile = value;
    } else if (flag == "--tls-key") {
      hotline.keyFile = value;
    } else if (flag == "--trusted-proxy") {
      if (!IsIpv4(value)) {
        std::cerr << "VelmoraServer: --trusted-proxy takes an IPv4 address, not \"" << value
                  << "\"\n";
        return 1;
      }
      hotline.trustedProxies.push_back(value);
    } else {
      std::cerr << kUsage;
      return 1;
    }
  }
  const auto address = Address(listen);
  const bool tlsHalf = hotline.certificateFile.empty() != hotline.keyFile.empty();
  if (!options.database.empty() && options.instance.empty()) {
    std::cerr << "VelmoraServer: a store on a database server is shared: name the instance "
                 "(--instance NAME)\n";
    return 1;
  }
  if (!address || tlsHalf ||
      (hotline.listen.empty() &&
       (!hotline.certificateFile.empty() || !hotline.trustedProxies.empty()))) {
    std::cerr << kUsage;
    return 1;
  }
  if (const std::string problem = hotline.listen.empty() ? "" : HotlineProblem(hotline);
      !problem.empty()) {
    std::cerr << "VelmoraServer: " << problem << "\n";
    return 1;
  }
  try {
    const sigset_t signals = StopSignals();
    // Blocked before the server's threads start, so that only the watcher takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::promise<void> stopAsked;
    WatchStopSignals(signals, stopAsked);
    ServerApp app(options, [](const std::string& line) { std::cerr << line << "\n"; });
    // Port 0 takes a free port; the line below names the one taken.
    const int port = app.Listen(address->first, address->second);
    if (port == 0) {
      std::cerr << "Cannot listen on " << listen << "\n";
      return 1;
    }
    std::cerr << "VelmoraServer listening on " << address->first << ":" << port << "\n";
    WarnOfStatusFile(options.statusFile);
    const auto site = hotline.listen.empty()
                          ? nullptr
                          : StartHotline(hotline, options.dataFolder, options.database);
    serving = true;
    stopAsked.get_future().wait();
    EndWithin(kStopSeconds);
    if (site) site->Stop();
    app.Stop();
    std::cerr << "VelmoraServer stopped\n";
  } catch (const std::exception& error) {
    std::cerr << "VelmoraServer: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
