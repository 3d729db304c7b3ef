// The loopback HTTP and HTTPS test server (tests/common/http_test_server.py) for the networking
// tests: started once per test program on free ports, with its own test certificate authority, in
// the program's scratch folder; stopped when the program ends.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/TempFiles.h"
#include "common/ThreadWait.h"

extern char** environ;

namespace quj_test {

// The bytes of the server's pattern bodies, n long: byte i is (7i + 3) mod 251.
inline std::string BodyPattern(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char((i * 7 + 3) % 251);
  return s;
}

// The text as a query value of a served body: the server reads the query as UTF-8 and sends each
// character as one byte, so every byte goes as the UTF-8 form of the character of its value.
inline std::string Encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char hex[8];
    if (c < 0x80)
      std::snprintf(hex, sizeof hex, "%%%02X", c);
    else
      std::snprintf(hex, sizeof hex, "%%%02X%%%02X", 0xC0 | (c >> 6), 0x80 | (c & 0x3F));
    out += hex;
  }
  return out;
}

// One request as the server logged it.
struct LoggedRequest {
  int connection = 0;  // the server's number of the connection it came on
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;

  // The first value of a header (names without case), "" when absent.
  std::string Header(const std::string& name) const {
    for (auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return {};
  }
  bool Has(const std::string& name) const {
    for (auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
    return false;
  }
};

// The requests of a test server's log (REQ, H and B lines, each request ended by "."), oldest first.
inline std::vector<LoggedRequest> ParseRequestLog(const std::string& text) {
  std::vector<LoggedRequest> out;
  std::istringstream in(text);
  std::string line;
  LoggedRequest cur;
  while (std::getline(in, line)) {
    if (line.rfind("REQ ", 0) == 0) {
      cur = LoggedRequest{};
      std::istringstream w(line.substr(4));
      w >> cur.connection >> cur.method >> cur.target;
    } else if (line.rfind("H ", 0) == 0) {
      size_t colon = line.find(':');
      std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      cur.headers.emplace_back(line.substr(2, colon - 2), value);
    } else if (line.rfind("B ", 0) == 0 || line == "B") {
      std::string hex = line.size() > 2 ? line.substr(2) : "";
      for (size_t i = 0; i + 1 < hex.size(); i += 2) cur.body += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    } else if (line == ".") {
      out.push_back(cur);
    }
  }
  return out;
}

// The requests of a log whose target begins with the text.
inline std::vector<LoggedRequest> RequestsStarting(const std::vector<LoggedRequest>& log, const std::string& text) {
  std::vector<LoggedRequest> out;
  for (auto& r : log)
    if (r.target.rfind(text, 0) == 0) out.push_back(r);
  return out;
}

class HttpTestServer {
 public:
  // The server of this program; started on first use. ok() is false when it could not start.
  static HttpTestServer& Get() {
    static HttpTestServer* server = new HttpTestServer();  // stopped by the exit handler
    return *server;
  }

  bool ok() const { return pid_ > 0 && !ports_.empty(); }
  const std::string& error() const { return error_; }
  // Ports by name: http, https, wrongname, expired, notyet, unknownca.
  int Port(const std::string& name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? 0 : it->second;
  }
  // "http://127.0.0.1:PORT" + path, or https with the named server.
  std::string Url(const std::string& path, const std::string& server = "http") const {
    std::string scheme = server == "http" ? "http" : "https";
    return scheme + "://127.0.0.1:" + std::to_string(Port(server)) + path;
  }
  const std::string& CaBundle() const { return ca_; }

  // Every request logged since the last ForgetLog(), oldest first.
  std::vector<LoggedRequest> Log() const {
    std::string text = ReadText(folder_ + "log.txt");
    return ParseRequestLog(text.size() >= mark_ ? text.substr(mark_) : text);
  }
  // Leaves the requests logged so far out of Log(), so that a test sees only its own requests when the
  // tests run again in the same program (--gtest_repeat).
  void ForgetLog() { mark_ = ReadText(folder_ + "log.txt").size(); }
  // The requests whose target begins with the text.
  std::vector<LoggedRequest> Starting(const std::string& text) const { return RequestsStarting(Log(), text); }
  // The requests whose target contains the text.
  std::vector<LoggedRequest> Find(const std::string& text) const {
    std::vector<LoggedRequest> out;
    for (auto& r : Log())
      if (r.target.find(text) != std::string::npos) out.push_back(r);
    return out;
  }
  // Waits until a request whose target contains the text is logged (it has reached the server); false
  // when none comes.
  bool AwaitLogged(const std::string& text) const {
    return WaitOnHost([&] { return !Find(text).empty(); });
  }

 private:
  HttpTestServer() {
    folder_ = TempFolder() + "http_server/";
    std::string script = std::string(QUJ_SOURCE_DIR) + "/tests/common/http_test_server.py";
    int fds[2];
    if (mkdir(folder_.c_str(), 0700) != 0 || pipe(fds) != 0) {
      error_ = "cannot make the server's folder or pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* argv[] = {"python3", script.c_str(), folder_.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      error_ = "cannot start python3";
      return;
    }
    pid_ = pid;
    atexit([] { Get().Stop(); });
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (line.rfind("READY ", 0) != 0) {
      error_ = "the test server did not start: " + line;
      Stop();
      return;
    }
    std::istringstream words(line.substr(6));
    std::string word;
    while (words >> word) {
      size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      std::string name = word.substr(0, eq), value = word.substr(eq + 1);
      if (name == "ca")
        ca_ = value;
      else
        ports_[name] = atoi(value.c_str());
    }
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

  std::string folder_, ca_, error_;
  std::map<std::string, int> ports_;
  pid_t pid_ = 0;
  size_t mark_ = 0;
};

}  // namespace quj_test
