// es3_conformance [--failures] MATERIAL HARNESS EXPECTED_FAILURES CHAPTER: runs one chapter of the ES3
// conformance tests through the script shell.
//
// Each test runs in a fresh engine of the shell, in child processes (forked, so a crash or a hang fails
// only that test), over the shell's files: harness.js, the helper files the test names with $INCLUDE, then the test. A
// test passes when the shell ends normally without a failed check; a test marked @negative passes when
// it ends with an uncaught exception (a compile error included) and no failed check. The chapter fails
// when a test fails that the expected-failure list does not name, when a listed test passes, or when
// the list names a test of the chapter that does not exist. With --failures every failing test is
// printed with its status and the first line of its output instead (to write the list).
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/scriptshell/ScriptShell.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFailMark = "ES3 FAIL: ";
constexpr int64_t kBudget = 1000000000;  // instructions a test may run: an endless loop fails
// Should the budget not stop a test: processor seconds (user and system) it may take. Processor time,
// not the clock, so that a loaded machine, which slows every test alike, fails none; the slowest test,
// under the sanitizers, takes about 100.
constexpr long kLastGuardSeconds = 600;

struct Test {
  std::string name;  // the file name without ".js"
  std::string path;
  std::vector<std::string> files;  // what the shell runs
  bool negative = false;
  // Filled by the run.
  std::string output;
  int status = 0;  // the shell's exit status; 128 + signal when the child was killed
  bool passed = false;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The chapter of a test name: S15.5.4_A1_T1 is chapter 15.
int ChapterOf(const std::string& name) {
  if (name.size() < 2 || name[0] != 'S') return -1;
  return std::atoi(name.c_str() + 1);
}

// Runs the tests at the given indices one after the other, each in a fresh engine, in a child
// process; the results come back through a pipe as records "index status length\n" followed by the
// output. Returns the child's id, -1 on failure.
pid_t StartWorker(const std::vector<Test>& tests, const std::vector<size_t>& indices, int* readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(fds[0]);
    for (size_t index : indices) {
      itimerval guard = {};
      guard.it_value.tv_sec = kLastGuardSeconds;
      setitimer(ITIMER_PROF, &guard, nullptr);  // SIGPROF ends the child
      scriptshell::Options options;
      options.files = tests[index].files;
      options.budget = kBudget;
      std::ostringstream out;
      const int status = scriptshell::Run(options, out, out);
      const std::string text = std::to_string(index) + " " + std::to_string(status) + " " +
                               std::to_string(out.str().size()) + "\n" + out.str();
      size_t at = 0;
      while (at < text.size()) {
        ssize_t n = write(fds[1], text.data() + at, text.size() - at);
        if (n <= 0) _exit(3);
        at += static_cast<size_t>(n);
      }
    }
    _exit(0);
  }
  close(fds[1]);
  *readEnd = fds[0];
  return pid;
}

// Runs every test, in `workers` child processes that each take every workers-th test. A test that
// kills its child (a crash, or the last guard's SIGPROF) is recorded as failed with the signal, and a
// new child goes on with the tests after it.
void RunAll(std::vector<Test>* tests, int workers) {
  struct Worker {
    std::vector<size_t> todo;  // indices not yet reported
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;  // bytes not yet parsed
  };
  std::vector<Worker> pool(static_cast<size_t>(workers));
  for (size_t i = 0; i < tests->size(); ++i) pool[i % pool.size()].todo.push_back(i);
  auto start = [&](Worker& w) {
    while (!w.todo.empty()) {
      w.buffer.clear();
      w.pid = StartWorker(*tests, w.todo, &w.fd);
      if (w.pid >= 0) return;
      Test& t = (*tests)[w.todo.front()];
      t.status = -1;
      t.output = "the test could not be started";
      w.todo.erase(w.todo.begin());
    }
  };
  for (Worker& w : pool) start(w);
  for (;;) {
    std::vector<pollfd> polls;
    std::vector<Worker*> owners;
    for (Worker& w : pool) {
      if (w.pid < 0) continue;
      polls.push_back({w.fd, POLLIN, 0});
      owners.push_back(&w);
    }
    if (polls.empty()) break;
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (size_t i = 0; i < polls.size(); ++i) {
      if (!polls[i].revents) continue;
      Worker& w = *owners[i];
      char chunk[65536];
      ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n > 0) {
        w.buffer.append(chunk, static_cast<size_t>(n));
        // Complete records.
        for (;;) {
          const size_t eol = w.buffer.find('\n');
          if (eol == std::string::npos) break;
          size_t index = 0, length = 0;
          int status = 0;
          if (std::sscanf(w.buffer.c_str(), "%zu %d %zu", &index, &status, &length) != 3) break;
          if (w.buffer.size() < eol + 1 + length) break;
          if (index < tests->size()) {
            (*tests)[index].status = status;
            (*tests)[index].output = w.buffer.substr(eol + 1, length);
          }
          w.buffer.erase(0, eol + 1 + length);
          w.todo.erase(std::remove(w.todo.begin(), w.todo.end(), index), w.todo.end());
        }
        continue;
      }
      close(w.fd);
      int wstatus = 0;
      waitpid(w.pid, &wstatus, 0);
      w.pid = -1;
      if (!w.todo.empty()) {
        // The child ended before it reported the test it was running.
        Test& t = (*tests)[w.todo.front()];
        t.status = WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : -1;
        t.output = "the shell ended abnormally";
        w.todo.erase(w.todo.begin());
        start(w);
      }
    }
  }
  for (Test& t : *tests) {
    const bool failedCheck = t.output.find(kFailMark) != std::string::npos;
    t.passed = !failedCheck && t.status == (t.negative ? 1 : 0);
  }
}

// name -> reason; empty map with *error set when a line has no reason.
std::map<std::string, std::string> ReadExpected(const std::string& path, std::string* error) {
  std::map<std::string, std::string> expected;
  std::ifstream in(path);
  if (!in) *error = path + ": cannot be read";
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t end = line.find_first_of(" \t", start);
    const size_t reason = end == std::string::npos ? end : line.find_first_not_of(" \t\r", end);
    if (reason == std::string::npos) {
      *error = path + ":" + std::to_string(number) + ": a listed test needs its reason";
      return {};
    }
    expected[line.substr(start, end - start)] = line.substr(reason);
  }
  return expected;
}

std::string FirstLine(const std::string& text) {
  const size_t start = text.find_first_not_of(" \n");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool listFailures = !args.empty() && args[0] == "--failures";
  if (listFailures) args.erase(args.begin());
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: es3_conformance [--failures] MATERIAL HARNESS EXPECTED_FAILURES CHAPTER\n");
    return 2;
  }
  const fs::path material = args[0];
  const std::string harness = args[1];
  const int chapter = std::atoi(args[3].c_str());
  std::string error;
  const std::map<std::string, std::string> expected = ReadExpected(args[2], &error);
  if (!error.empty()) {
    std::fprintf(stderr, "es3_conformance: %s\n", error.c_str());
    return 2;
  }

  // The chapter's folder: tests/07_Lexical_Conventions for chapter 7.
  fs::path folder;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(material / "tests", ec)) {
    const std::string n = e.path().filename().string();
    if (e.is_directory() && std::atoi(n.c_str()) == chapter && n.find('_') != std::string::npos) folder = e.path();
  }
  if (folder.empty()) {
    std::fprintf(stderr, "es3_conformance: no folder for chapter %d under %s\n", chapter, material.c_str());
    return 2;
  }
  const std::regex include(R"re(\$INCLUDE\(\s*"([^"]+)"\s*\))re");
  const std::regex negative(R"(@negative\b)");
  std::vector<Test> tests;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".js") continue;
    Test t;
    t.path = e.path().string();
    t.name = e.path().stem().string();
    const std::string text = ReadFile(t.path);
    t.negative = std::regex_search(text, negative);
    t.files.push_back(harness);
    for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m) {
      t.files.push_back((material / "lib" / (*m)[1].str()).string());
    }
    t.files.push_back(t.path);
    tests.push_back(std::move(t));
  }
  std::sort(tests.begin(), tests.end(), [](const Test& a, const Test& b) { return a.path < b.path; });

  std::fflush(stdout);
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  RunAll(&tests, workers);

  if (listFailures) {
    for (const Test& t : tests) {
      if (t.passed) continue;
      std::string line = FirstLine(t.output);
      for (size_t at; (at = line.find(t.path)) != std::string::npos;) line.replace(at, t.path.size(), "test");
      std::printf("%s\t%d\t%s\n", t.name.c_str(), t.status, line.substr(0, 300).c_str());
    }
    return 0;
  }

  int passes = 0, listed = 0, wrong = 0;
  std::map<std::string, bool> found;
  for (const Test& t : tests) {
    found[t.name] = true;
    passes += t.passed;
    const bool isListed = expected.count(t.name) != 0;
    if (!t.passed && !isListed) {
      ++wrong;
      std::printf("FAIL %s (status %d)\n", fs::relative(t.path, material).c_str(), t.status);
      std::istringstream lines(t.output);
      std::string line;
      for (int i = 0; i < 5 && std::getline(lines, line); ++i) std::printf("    %s\n", line.substr(0, 300).c_str());
    } else if (t.passed && isListed) {
      ++wrong;
      std::printf("PASSES BUT LISTED %s\n", t.name.c_str());
    }
  }
  for (const auto& [name, reason] : expected) {
    if (ChapterOf(name) != chapter) continue;
    ++listed;
    if (!found.count(name)) {
      ++wrong;
      std::printf("LISTED BUT NOT FOUND %s\n", name.c_str());
    }
  }
  std::printf("chapter %d: %d of %zu pass (%.1f%%); %d listed as expected failures\n", chapter, passes, tests.size(),
              tests.empty() ? 0.0 : 100.0 * passes / static_cast<double>(tests.size()), listed);
  return wrong ? 1 : 0;
}
