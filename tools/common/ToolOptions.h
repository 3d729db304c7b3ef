// A tool's command line as a table of options: one row an option, whether it takes the next argument
// as its value, what it does with it, and the message of a missing or refused value; and the answer
// to "--help".
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct ToolOption {
  const char* name;  // "--layout"
  bool takesValue;
  std::function<bool(const std::string& value)> apply;  // false: the value is refused
  const char* refusal = nullptr;                        // the message of a missing or refused value
};

struct ToolOptionResult {
  enum Kind { kOk, kUnknown, kMissingValue, kRefused } kind = kOk;
  std::string word;                    // the argument at fault
  const ToolOption* option = nullptr;  // its row (missing or refused value)
};

// Walks argv[first..]: a word a row names is applied (with the next argument as its value when the row
// takes one); any other word is an operand when operands is given and the word does not start with '-',
// else it is refused as unknown. Stops at the first fault.
inline ToolOptionResult ParseToolOptions(const std::vector<ToolOption>& table, int argc, char** argv, int first,
                                         std::vector<std::string>* operands) {
  for (int i = first; i < argc; i++) {
    const std::string word = argv[i];
    const ToolOption* row = nullptr;
    for (const ToolOption& o : table) {
      if (word == o.name) row = &o;
    }
    if (row == nullptr) {
      if (operands == nullptr || (!word.empty() && word[0] == '-')) return {ToolOptionResult::kUnknown, word};
      operands->push_back(word);
      continue;
    }
    std::string value;
    if (row->takesValue) {
      if (i + 1 >= argc) return {ToolOptionResult::kMissingValue, word, row};
      value = argv[++i];
    }
    if (!row->apply(value)) return {ToolOptionResult::kRefused, word, row};
  }
  return {};
}

// Whether the command line asks for the tool's usage: "--help" or "-h" anywhere before a "--".
inline bool ToolHelpAsked(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

// Answers "--help": the usage on standard output; true when it was asked for (the tool then exits 0).
inline bool ToolAnswerHelp(int argc, char** argv, const char* usage) {
  if (!ToolHelpAsked(argc, argv)) return false;
  std::fputs(usage, stdout);
  return true;
}
