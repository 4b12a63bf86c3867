#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "HotlineAccounts.h"
#include "Index.h"
#include "PostgresCluster.h"
#include "ReportSubmission.h"
#include "ServerApp.h"
#include "SubmissionCatalog.h"
#include "Submissions.h"
#include "codec/vlmCodeURL.h"
#include "support/ChildProcess.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;

Submissions::Submission Report(const std::string& text) {
  return testing::ReportSubmission(text);
}

// The rows of the index: number → stored file.
std::map<int64_t, std::string> Rows(const Index::Where& where) {
  const auto index = Index::Open(where, "", "");
  Index::Statement query(*index, "SELECT id, stored_file FROM submissions");
  std::map<int64_t, std::string> rows;
  while (query.Step()) rows[query.Number(0)] = query.Text(1);
  return rows;
}

// Every acknowledged number has its row and file once; the numbers run from 1 without a gap.
void ExpectWholeAndGapFree(const Index::Where& where, const std::set<int64_t>& acknowledged) {
  const std::string& data = where.dataFolder;
  const auto rows = Rows(where);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.begin()->first, 1);
  EXPECT_EQ(rows.rbegin()->first, static_cast<int64_t>(rows.size()));
  for (const int64_t number : acknowledged) {
    ASSERT_TRUE(rows.contains(number)) << number;
    EXPECT_TRUE(fs::exists(data + "/" + rows.at(number))) << number;
  }
  std::set<std::string> files;
  for (const auto& [number, file] : rows) files.insert(file);
  EXPECT_EQ(files.size(), rows.size());
}

// The store of one test: its index in SQLite beside the files, or in a PostgreSQL cluster the
// test starts.
class SharedStore : public ::testing::TestWithParam<Index::Dialect> {
 protected:
  void SetUp() override {
    if (GetParam() != Index::Dialect::PostgreSQL) return;
    std::string why;
    if (!testing::PostgresCluster::Available(why)) GTEST_SKIP() << why;
    cluster_ = std::make_unique<testing::PostgresCluster>(folder_.Path());
  }

  Index::Where Store() const {
    return {folder_.Path() + "/data", cluster_ ? cluster_->Address() : ""};
  }

  testing::TempFolder folder_;
  std::unique_ptr<testing::PostgresCluster> cluster_;
};

INSTANTIATE_TEST_SUITE_P(Index, SharedStore,
                         ::testing::Values(Index::Dialect::SQLite, Index::Dialect::PostgreSQL),
                         [](const auto& info) {
                           return info.param == Index::Dialect::SQLite ? "SQLite" : "PostgreSQL";
                         });

// Two instances store at once, one of them failing now and then after its row got a number:
// the numbers of the stored rows run without a gap, and each acknowledged one is stored.
TEST_P(SharedStore, InstancesNumberWithoutGaps) {
  const Index::Where store = Store();
  Submissions a(store, Submissions::kDefaultMaxStoreBytes, {}, "a");
  Submissions b(store, Submissions::kDefaultMaxStoreBytes, {}, "b");
  a.OnNumbered([](int64_t number) {
    if (number % 97 == 0) throw std::runtime_error("injected");
  });
  std::mutex mutex;
  std::set<int64_t> acknowledged;
  std::atomic<int> refused = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&, t] {
      Submissions& store = t % 2 ? b : a;
      for (int i = 0; i < 250; ++i) {
        try {
          const int64_t number = store.Store(Report("Bericht " + std::to_string(t * 1000 + i)));
          const std::lock_guard lock(mutex);
          EXPECT_TRUE(acknowledged.insert(number).second) << number;
        } catch (const std::runtime_error&) {
          ++refused;
        }
      }
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(acknowledged.size() + static_cast<size_t>(refused.load()), 2000u);
  ExpectWholeAndGapFree(store, acknowledged);
  EXPECT_EQ(Rows(store).size(), acknowledged.size());
  EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

// A start among other instances removes what it left unfinished itself and files a day old
// without a row; another instance's unfinished files, young files without a row (another
// instance may be about to write their row) and rows without files stay.
TEST_P(SharedStore, AStartSparesTheOtherInstances) {
  const Index::Where store = Store();
  const std::string data = store.dataFolder;
  std::string lost;
  {
    Submissions a(store, Submissions::kDefaultMaxStoreBytes, {}, "a");
    a.Store(Report("eins"));
    a.Store(Report("zwei"));
    lost = a.StoredFile(2);
  }
  fs::remove(lost);
  fs::create_directories(data + "/.unfinished/b");
  const std::vector<std::string> spared = {data + "/.unfinished/a/x-report.txt.velmora-1",
                                           data + "/20261214T100000-young-report.txt"};
  const std::string own = data + "/.unfinished/b/y-report.txt.velmora-2";
  const std::string old = data + "/20261212T100000-old-report.txt";
  for (const auto& path : {spared[0], spared[1], own, old}) std::ofstream(path) << "x";
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
  std::vector<std::string> log;
  Submissions b(
      store, Submissions::kDefaultMaxStoreBytes,
      [&log](const std::string& line) { log.push_back(line); }, "b");
  for (const auto& path : spared) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Store(Report("drei")), 3);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{
                     "removed the file without a row 20261212T100000-old-report.txt",
                     "removed the unfinished file y-report.txt.velmora-2"}));
}

// The store's limit holds for the instances together.
TEST_P(SharedStore, TheLimitCountsEveryInstance) {
  Submissions a(Store(), 10, {}, "a");
  Submissions b(Store(), 10, {}, "b");
  EXPECT_EQ(a.Store(Report("123456")), 1);
  EXPECT_THROW(b.Store(Report("12345")), Submissions::Full);
  EXPECT_EQ(b.Store(Report("1234")), 2);
  EXPECT_EQ(a.StoredBytes(), 10u);
}

// Two server programs on one store, posting at once; one is killed in the middle of its posts
// and started again. Every acknowledged post is stored once, numbers run without a gap, and
// the restart removes none of the other's files.
TEST_P(SharedStore, TwoServersAndOneKilled) {
  const Index::Where store = Store();
  const std::string& data = store.dataFolder;
  struct Server {
    std::string name;
    int port = testing::LoopbackListener::FreePort();
    std::unique_ptr<testing::ChildProcess> process;
  };
  std::vector<Server> servers(2);
  servers[0].name = "a";
  servers[1].name = "b";
  const auto start = [&](Server& server) {
    testing::ChildProcess::Options options;
    options.output = folder_.Path() + "/" + server.name + ".log";
    std::vector<std::string> command = {VELMORA_SERVER,
                                        "--listen",
                                        "127.0.0.1:" + std::to_string(server.port),
                                        "--data",
                                        data,
                                        "--instance",
                                        server.name,
                                        "--speedtest-bytes",
                                        "10"};
    if (!store.database.empty()) command.insert(command.end(), {"--db", store.database});
    server.process = std::make_unique<testing::ChildProcess>(command, options);
    for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(server.port); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  };
  for (auto& server : servers) start(server);
  std::mutex mutex;
  std::set<int64_t> acknowledged;
  std::atomic<int> sent = 0;
  const auto post = [&](int port, int count) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    for (int i = 0; i < count; ++i) {
      const std::string text = "Bericht " + std::to_string(port) + "-" + std::to_string(i);
      const std::string body = "testresult=" + vlmCodeURL().EnCodeB2S(text) +
                               "&signatur=" + ServerApp::Signature(text, "VlmST-01") + "\r\n";
      ++sent;
      const auto answer =
          client.Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
      if (answer && answer->status == 200 && answer->body.starts_with("OK ")) {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(acknowledged.insert(std::stoll(answer->body.substr(3))).second);
      }
    }
  };
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) posters.emplace_back(post, servers[t % 2].port, 500);
  while (sent < 600) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(-servers[0].process->Pid(), SIGKILL);
  servers[0].process->Wait(std::chrono::seconds(10));
  start(servers[0]);
  for (auto& poster : posters) poster.join();
  for (int t = 0; t < 2; ++t) posters[t] = std::thread(post, servers[t].port, 250);
  for (int t = 0; t < 2; ++t) posters[t].join();
  for (auto& server : servers) server.process->Stop();
  EXPECT_GT(acknowledged.size(), 1500u) << testing::ReadFile(folder_.Path() + "/a.log");
  ExpectWholeAndGapFree(store, acknowledged);
}

// The files of a data folder beside its index.
size_t FileCount(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += entry.path().filename().string().starts_with("submissions.db") ? 0 : 1;
  }
  return count;
}

// An index that is not the one of the files in the data folder (a database not yet filled by
// migrate, an index lost or left behind) refuses to start and removes nothing.
TEST_P(SharedStore, AnIndexOfOtherFilesIsRefused) {
  const Index::Where store = Store();
  {
    Submissions sole(store.dataFolder);
    ASSERT_EQ(sole.Store(Report("eins")), 1);
  }
  if (store.database.empty()) {
    for (const char* end : {"", "-wal", "-shm"})
      fs::remove(store.dataFolder + "/submissions.db" + end);
  }
  // Old enough that an instance would remove them as strays.
  for (const auto& entry : fs::directory_iterator(store.dataFolder)) {
    if (entry.is_regular_file()) {
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
  }
  const size_t files = FileCount(store.dataFolder);
  try {
    Submissions instance(store, Submissions::kDefaultMaxStoreBytes, {}, "a");
    ADD_FAILURE() << "started on an index of other files";
  } catch (const std::runtime_error& refused) {
    EXPECT_NE(std::string(refused.what()).find("does not belong"), std::string::npos)
        << refused.what();
  }
  EXPECT_EQ(FileCount(store.dataFolder), files);
}

// An index from before identities is taken up only in a folder that holds its files; a start
// that ended before the identity reached the folder is taken up again.
TEST_P(SharedStore, AnIndexWithoutIdentityGoesWithItsOwnFilesOnly) {
  const Index::Where store = Store();
  {
    Submissions first(store, Submissions::kDefaultMaxStoreBytes, {}, "a");
    ASSERT_EQ(first.Store(Report("eins")), 1);
  }
  const std::string other = folder_.Path() + "/other";
  fs::create_directories(other);
  std::ofstream(other + "/Rechnung.pdf") << "%PDF";
  fs::last_write_time(other + "/Rechnung.pdf",
                      fs::file_time_type::clock::now() - std::chrono::hours(72));
  {
    const auto index = Index::Open(store, "", "");
    index->Execute("DELETE FROM counters WHERE name = 'store_identity'");
  }
  if (store.database.empty())
    fs::copy_file(store.dataFolder + "/submissions.db", other + "/submissions.db");
  EXPECT_THROW(
      Submissions wrong({other, store.database}, Submissions::kDefaultMaxStoreBytes, {}, "b"),
      std::runtime_error);
  EXPECT_TRUE(fs::exists(other + "/Rechnung.pdf"));
  // Its own folder (whose .store went astray) takes it up again.
  fs::remove(store.dataFolder + "/.store");
  Submissions again(store, Submissions::kDefaultMaxStoreBytes, {}, "b");
  EXPECT_EQ(again.Count(), 1);
  EXPECT_TRUE(fs::exists(store.dataFolder + "/.store"));
}

// A file another instance left without a row waits a day before a start removes it; meanwhile
// it takes room in the store like any other.
TEST_P(SharedStore, FilesWaitingForTheirRowCount) {
  const Index::Where store = Store();
  { Submissions first(store, Submissions::kDefaultMaxStoreBytes, {}, "a"); }
  std::ofstream(store.dataFolder + "/20261214T000000-0123456789abcdef-report.txt")
      << std::string(1000, 'x');
  Submissions second(store, Submissions::kDefaultMaxStoreBytes, {}, "b");
  EXPECT_EQ(second.StoredBytes(), 1000u);
  EXPECT_TRUE(fs::exists(store.dataFolder + "/20261214T000000-0123456789abcdef-report.txt"));
}

// A folder that holds other files and no store is not taken for a new store.
TEST(StoreIdentity, AFolderOfOtherFilesIsNoNewStore) {
  testing::TempFolder folder;
  std::ofstream(folder.Path() + "/remoteaccess.exe") << "MZ";
  EXPECT_THROW(Submissions store(folder.Path()), std::runtime_error);
  EXPECT_TRUE(fs::exists(folder.Path() + "/remoteaccess.exe"));
}

// A sole store's own folders are its own: a link there is refused, and what it points to stays.
TEST(StoreIdentity, LinksInTheStoresFoldersAreRefused) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const std::string other = folder.Path() + "/other";
  fs::create_directories(other);
  std::ofstream(other + "/keep.txt") << "bleibt";
  { Submissions store(data); }
  fs::remove_all(data + "/.unfinished/sole");
  fs::create_directory_symlink(other, data + "/.unfinished/sole");
  EXPECT_THROW(Submissions store(data), std::runtime_error);
  EXPECT_TRUE(fs::exists(other + "/keep.txt"));
  fs::remove(data + "/.unfinished/sole");
  fs::remove(data + "/.unfinished/.lock");
  fs::create_hard_link(other + "/keep.txt", data + "/.unfinished/.lock");
  EXPECT_THROW(Submissions store(data), std::runtime_error);
  EXPECT_THROW(Submissions store(data, Submissions::kDefaultMaxStoreBytes, {}, "a"),
               std::runtime_error);
  EXPECT_EQ(testing::ReadFile(other + "/keep.txt"), "bleibt");
  // Once the links are gone, the store starts again.
  fs::remove(data + "/.unfinished/.lock");
  EXPECT_NO_THROW(Submissions store(data));
}

// Instances that open a new store at the same moment both start.
TEST(StoreIdentity, InstancesStartTogetherOnANewStore) {
  for (int round = 0; round < 10; ++round) {
    testing::TempFolder folder;
    const std::string data = folder.Path() + "/data";
    std::atomic<int> started = 0;
    const auto start = [&](const char* name) {
      try {
        Submissions store(data, Submissions::kDefaultMaxStoreBytes, {}, name);
        ++started;
      } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
      }
    };
    std::thread a(start, "a");
    std::thread b(start, "b");
    a.join();
    b.join();
    EXPECT_EQ(started, 2);
  }
}

// A sole server and the posts its clients send; the answered numbers.
class PostingServer {
 public:
  PostingServer(const std::string& data, const std::string& log) {
    testing::ChildProcess::Options options;
    options.output = log;
    process_ = std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{VELMORA_SERVER, "--listen", "127.0.0.1:" + std::to_string(port_),
                                 "--data", data, "--speedtest-bytes", "10"},
        options);
    for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    for (int t = 0; t < 4; ++t) posters_.emplace_back([this] { Post(); });
  }
  // Stops the posters, then the server.
  std::set<int64_t> Stop() {
    stop_ = true;
    for (auto& poster : posters_) poster.join();
    process_->Stop();
    return answered_;
  }
  pid_t Pid() const { return process_->Pid(); }
  size_t Answered() {
    const std::lock_guard lock(mutex_);
    return answered_.size();
  }

 private:
  void Post() {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    for (int i = 0; !stop_; ++i) {
      const std::string text = "Bericht " + std::to_string(i);
      const std::string body = "testresult=" + vlmCodeURL().EnCodeB2S(text) +
                               "&signatur=" + ServerApp::Signature(text, "VlmST-01") + "\r\n";
      const auto answer =
          client.Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
      if (answer && answer->status == 200 && answer->body.starts_with("OK ")) {
        const std::lock_guard lock(mutex_);
        answered_.insert(std::stoll(answer->body.substr(3)));
      }
    }
  }

  int port_ = testing::LoopbackListener::FreePort();
  std::unique_ptr<testing::ChildProcess> process_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::set<int64_t> answered_;
  std::vector<std::thread> posters_;
};

// Runs a program to its end; its exit code and what it said.
std::pair<std::optional<int>, std::string> RunToEnd(const std::vector<std::string>& command,
                                                    const std::string& log) {
  testing::ChildProcess::Options options;
  options.output = log;
  testing::ChildProcess program(command, options);
  const auto code = program.Wait(std::chrono::seconds(30));
  return {code, testing::ReadFile(log)};
}

// While a server posts, a second start on its data folder (sole or as an instance) is refused
// with the process that holds the store, and removes nothing: every answered post keeps its row
// and file.
TEST(StoreOwner, ASecondServerIsRefusedAndRemovesNothing) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  PostingServer server(data, folder.Path() + "/server.log");
  for (int i = 0; i < 200 && server.Answered() < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const char* instance : {"", "", "", "x"}) {
    std::vector<std::string> command = {VELMORA_SERVER, "--listen", "127.0.0.1:0", "--data", data};
    if (*instance) command.insert(command.end(), {"--instance", instance});
    const auto [code, said] = RunToEnd(command, folder.Path() + "/second.log");
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find("in use by process " + std::to_string(server.Pid())), std::string::npos)
        << said;
    EXPECT_EQ(said.find("removed"), std::string::npos) << said;
  }
  const auto answered = server.Stop();
  EXPECT_GT(answered.size(), 50u);
  ExpectWholeAndGapFree(Index::Where(data), answered);
}

// migrate refuses while a server owns the store and moves nothing. Once the server has
// stopped it moves every row, a row without its file too (named, nothing removed), and the
// numbers go on after the highest ever given, never again one already answered.
TEST(MigrateToPostgres, OwnsTheStoreAndRemovesNothing) {
  std::string why;
  if (!testing::PostgresCluster::Available(why)) GTEST_SKIP() << why;
  testing::TempFolder folder;
  testing::PostgresCluster cluster(folder.Path());
  const std::string data = folder.Path() + "/data";
  const std::vector<std::string> migrate = {VELMORA_SERVER, "migrate", "--data",
                                            data,           "--db",    cluster.Address()};
  PostingServer server(data, folder.Path() + "/server.log");
  for (int i = 0; i < 200 && server.Answered() < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto [refused, refusal] = RunToEnd(migrate, folder.Path() + "/migrate.log");
  EXPECT_EQ(refused, 1) << refusal;
  EXPECT_NE(refusal.find("in use by process " + std::to_string(server.Pid())), std::string::npos)
      << refusal;
  const auto answered = server.Stop();
  const Index::Where moved(data, cluster.Address());
  const auto nothingMoved = [&moved] {
    try {
      return Rows(moved).empty();
    } catch (const std::runtime_error&) {
      return true;  // not even the tables
    }
  };
  EXPECT_TRUE(nothingMoved());

  const auto rows = Rows(Index::Where(data));
  ASSERT_GE(rows.size(), 3u);
  const auto [gone, goneFile] = *std::next(rows.begin());
  fs::remove(data + "/" + goneFile);
  {
    // Numbers given to posts whose rows were lost before the move are not given again.
    const auto index = Index::Open(Index::Where(data), "", "");
    index->Execute("UPDATE counters SET n = n + 7 WHERE name = 'submissions'");
  }
  const size_t files = std::distance(fs::directory_iterator(data), fs::directory_iterator());
  const auto [code, said] = RunToEnd(migrate, folder.Path() + "/migrate.log");
  ASSERT_EQ(code, 0) << said;
  EXPECT_NE(said.find("submission " + std::to_string(gone) + ": " + goneFile), std::string::npos)
      << said;
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(files));
  EXPECT_EQ(Rows(moved), rows);
  for (const int64_t number : answered) EXPECT_TRUE(rows.contains(number)) << number;
  Submissions store(moved, Submissions::kDefaultMaxStoreBytes, {}, "a");
  EXPECT_EQ(store.Store(Report("danach")), rows.rbegin()->first + 8);
}

// A database server that restarts drops the connections: the store connects anew, and the
// number of the post that failed there is not lost.
TEST(PostgresStore, ADatabaseRestartIsSurvived) {
  std::string why;
  if (!testing::PostgresCluster::Available(why)) GTEST_SKIP() << why;
  testing::TempFolder folder;
  testing::PostgresCluster cluster(folder.Path());
  Submissions a({folder.Path() + "/data", cluster.Address()}, Submissions::kDefaultMaxStoreBytes,
                {}, "a");
  ASSERT_EQ(a.Store(Report("eins")), 1);
  ASSERT_TRUE(cluster.Restart());
  int64_t number = 0;
  for (int attempt = 0; attempt < 3 && number == 0; ++attempt) {
    try {
      number = a.Store(Report("zwei"));
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_EQ(number, 2);
}

// The hotline's catalog reads every index alike: parts of customer numbers and names in any
// case, "%" and "_" as plain characters, newest first, counts by kind.
TEST_P(SharedStore, TheCatalogFiltersOnEveryIndex) {
  Submissions store(Store(), Submissions::kDefaultMaxStoreBytes, {}, "a");
  const auto add = [&store](const std::string& karomat, const std::string& computer,
                            const std::string& kind) {
    Submissions::Submission submission = Report("x");
    submission.customerKaromat = karomat;
    submission.computer = computer;
    submission.kind = kind;
    submission.fileName = kind == "file" ? "notiz.txt" : "";
    return store.Store(submission);
  };
  add("12_4", "Kasse-1", "report");
  add("1234", "KASSE-2", "report");
  add("100%", "Lager", "file");
  SubmissionCatalog catalog(Store());
  const auto numbers = [&catalog](const SubmissionCatalog::Filter& filter) {
    std::vector<int64_t> found;
    for (const auto& entry : catalog.List(filter, 0, 10)) found.push_back(entry.number);
    return found;
  };
  EXPECT_EQ(numbers({}), (std::vector<int64_t>{3, 2, 1}));
  EXPECT_EQ(numbers({"_", "", ""}), (std::vector<int64_t>{1}));
  EXPECT_EQ(numbers({"%", "", ""}), (std::vector<int64_t>{3}));
  EXPECT_EQ(numbers({"", "", "kasse"}), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(numbers({"", "", "' OR 1=1 --"}), (std::vector<int64_t>{}));
  EXPECT_EQ(catalog.List({}, 1, 1).front().number, 2);
  const auto counts = catalog.Count({});
  EXPECT_EQ(counts.all, 3);
  EXPECT_EQ(counts.reports, 2);
  EXPECT_EQ(counts.files, 1);
  const auto entry = catalog.Find(3);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->fileName, "notiz.txt");
  EXPECT_EQ(entry->storedFile, store.StoredFile(3));
  EXPECT_FALSE(catalog.Find(4));
}

// An SQLite store moved into PostgreSQL: its submissions with their numbers and files, the data
// paths and the hotline's accounts; numbers go on. A database with submissions takes no second
// move.
TEST(MigrateToPostgres, TheStoreMovesWhole) {
  std::string why;
  if (!testing::PostgresCluster::Available(why)) GTEST_SKIP() << why;
  testing::TempFolder folder;
  testing::PostgresCluster cluster(folder.Path());
  const std::string data = folder.Path() + "/data";
  std::string file;
  {
    Submissions store(data);
    ASSERT_EQ(store.Store(Report("eins")), 1);
    ASSERT_EQ(store.Store(Report("zwei")), 2);
    file = store.StoredFile(2);
    store.SetDefaultPath("4711", "C:\\Neu\\SVDATA");
    std::string error;
    ASSERT_TRUE(HotlineAccounts(data).Add("anna", "ein-langes-kennwort", error)) << error;
  }
  const auto migrate = [&] {
    testing::ChildProcess::Options options;
    options.output = folder.Path() + "/migrate.log";
    return testing::ChildProcess(
               {VELMORA_SERVER, "migrate", "--data", data, "--db", cluster.Address()}, options)
        .Wait(std::chrono::seconds(60));
  };
  ASSERT_EQ(migrate(), 0) << testing::ReadFile(folder.Path() + "/migrate.log");
  const Index::Where moved(data, cluster.Address());
  {
    Submissions store(moved, Submissions::kDefaultMaxStoreBytes, {}, "a");
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.StoredFile(2), file);
    EXPECT_EQ(store.DefaultPath("4711"), "C:\\Neu\\SVDATA");
    EXPECT_EQ(store.Store(Report("drei")), 3);
    // Three reports and the data path with its customer number.
    EXPECT_EQ(store.StoredBytes(), 4u + 4u + 4u + 4u + 13u);
  }
  EXPECT_EQ(HotlineAccounts(moved).Check("Anna", "ein-langes-kennwort", "127.0.0.1", 1'800'000'000),
            HotlineAccounts::Login::Valid);
  EXPECT_EQ(migrate(), 1);
  EXPECT_NE(testing::ReadFile(folder.Path() + "/migrate.log").find("was moved to a database"),
            std::string::npos);
  // A server on the index left behind would take the moved store's files for strays.
  EXPECT_THROW(Submissions again(data), std::runtime_error);
  EXPECT_THROW(Submissions again(data, Submissions::kDefaultMaxStoreBytes, {}, "b"),
               std::runtime_error);
  EXPECT_TRUE(fs::exists(data + "/" + Rows(moved).at(3)));
  EXPECT_EQ(Rows(moved).size(), 3u);
}

}  // namespace
}  // namespace velmora::server
