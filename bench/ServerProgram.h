/*
 * Runs a server program as a child process: the constructor forks and execs the arguments, the
 * first being the program's path, then polls the port up to 500 times, 10 ms apart; the destructor
 * sends SIGTERM and reaps the child.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

// A server program, ended when the object goes.
class ServerProgram {
 public:
  ServerProgram(const std::vector<std::string>& arguments, int port) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails; _exit keeps the child from running on in the parent's code.
      _exit(127);
    }
    for (int i = 0; i < 500 && !velmora::testing::LoopbackListener::Accepts(port); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerProgram() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // The most memory the program has held, in MiB.
  double PeakMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
};
