// The stand-in online service (tests/online/service_standin.py) for one test: started in the test's
// scratch folder with a seed of mail boxes, stopped when the test ends.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/HttpTestServer.h"
#include "common/TempFiles.h"

extern char** environ;

namespace quj_test {

class ServiceStandin {
 public:
  // seedJson: the seed file's text ("" none).
  ServiceStandin(const std::string& name, const std::string& seedJson) {
    folder_ = TempPath(name);
    std::string seed = folder_ + "-seed.json";
    WriteFile(seed, seedJson.empty() ? "{}" : seedJson);
    const std::string script = std::string(QUJ_SOURCE_DIR) + "/tests/online/service_standin.py";
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* argv[] = {"python3", script.c_str(), folder_.c_str(), "--seed", seed.c_str(), nullptr};
    const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (line.rfind("READY port=", 0) == 0) port_ = std::atoi(line.c_str() + 11);
  }
  ~ServiceStandin() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return port_ > 0; }
  // "127.0.0.1:PORT", the host setting that reaches it.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<LoggedRequest> Log() const { return ParseRequestLog(ReadText(folder_ + "/log.txt")); }
  // The requests whose target begins with the text.
  std::vector<LoggedRequest> Starting(const std::string& text) const { return RequestsStarting(Log(), text); }

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace quj_test
