// The script shell.
#include "tools/scriptshell/ScriptShell.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "browser/host/os/EMem.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsString.h"
#include "platform/ConsoleHeap.h"
#include "tools/common/ToolFiles.h"

namespace scriptshell {
namespace {

// Print receives just the context and the call, so Run passes the output stream through here. It
// must be set before a script runs, and two runs at once would share it.
std::ostream* gOut = nullptr;

// UTF-8 of a string value.
std::string Utf8(js_Value v) {
  // Surrogate pairs are joined first, then each code point is written in one to four bytes. For
  // example, D83D DE00 becomes 1F600, and 20AC gives E2 82 AC. An unpaired surrogate goes out as
  // three bytes like other values below 10000 hex.
  std::string out;
  if (!js_isString(v)) return out;
  const js_String* s = js_stringOf(v);
  const uint16_t* u = js_stringChars(s);
  for (int i = 0; i < s->length; ++i) {
    uint32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s->length && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The text of a value; empty when its conversion throws (the exception stays pending).
std::string TextOf(js_Context* cx, js_Value v) {
  // The exception must be clear on entry: one left from before would make a good conversion look
  // failed and return empty text. The value is rooted because converting an object can run script
  // code and allocate.
  js_RootGuard guard(cx);
  guard.push(v);
  js_Value s = js_toString(cx, v);
  return cx->exception == JS_UNDEFINED ? Utf8(s) : std::string();
}

// The line is written after all arguments have converted, so an argument whose conversion throws
// prints nothing, and the pending exception is left for the engine.
js_Value Print(js_Context* cx, const js_CallRecord* call) {
  std::string line;
  for (int i = 0; i < call->argc; ++i) {
    if (i) line += ' ';
    line += TextOf(cx, call->argv[i]);
    if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  }
  *gOut << line << '\n';
  return JS_UNDEFINED;
}

js_Value Eval(js_Context* cx, const js_CallRecord* call) { return js_evalString(cx, call->args[0], js_callerThis(cx)); }

void Define(js_Context* cx, const char* name, js_Native native, int args) {
  js_Value atom = js_atomizeName(cx, name);
  if (atom == JS_UNDEFINED) return;
  js_Object* global = js_objectOf(cx->global);
  // The global object's own version wins: an engine that already has "eval" keeps it. A property
  // holding undefined also counts as present, since absence is JS_NOVALUE.
  if (js_getProperty(cx, cx->global, atom) != JS_NOVALUE) return;
  js_RootGuard guard(cx);
  guard.push(atom);
  js_NativeFunction* f = js_newNativeFunction(cx, atom, native, args, 0);
  if (f) js_defineProperty(global, atom, js_objectValue(&f->header), JS_PROP_DONTENUM);
}

// "message" of an error object (with its "name" when it has one), else the value's text.
std::string ExceptionText(js_Context* cx, js_Value e) {
  // Cleared first because TextOf takes a pending exception for its own failure. From here the
  // guard keeps the thrown value alive, as the context no longer refers to it.
  cx->exception = JS_UNDEFINED;
  js_RootGuard guard(cx);
  guard.push(e);
  if (js_isObject(e)) {
    js_Value message = js_getProperty(cx, e, js_predefinedAtom(JS_ATOM_message));
    if (message != JS_NOVALUE) {
      std::string text = TextOf(cx, message);
      js_Value name = js_getProperty(cx, e, js_predefinedAtom(JS_ATOM_name));
      if (js_isString(name)) text = Utf8(name) + ": " + text;
      js_Value line = js_getOwnProperty(js_objectOf(e), js_predefinedAtom(JS_ATOM_line));
      if (js_isInt(line)) {
        js_Value column = js_getOwnProperty(js_objectOf(e), js_predefinedAtom(JS_ATOM_column));
        text += " (line " + std::to_string(js_intValue(line)) + ", column " +
                std::to_string(js_isInt(column) ? js_intValue(column) : 0) + ")";
      }
      // Reading the properties or converting the message may have thrown again; the caller gets
      // its text with nothing pending.
      cx->exception = JS_UNDEFINED;
      return text;
    }
  }
  std::string text = TextOf(cx, e);
  cx->exception = JS_UNDEFINED;
  return text;
}

struct ByteReader {
  const std::string* bytes;
  size_t at;
  // The cast to unsigned keeps a byte FF at 255, distinct from the -1 that marks the end.
  static int Read(void* arg) {
    auto* r = static_cast<ByteReader*>(arg);
    return r->at < r->bytes->size() ? static_cast<uint8_t>((*r->bytes)[r->at++]) : -1;
  }
};

}  // namespace

std::string ParseArguments(const std::vector<std::string>& args, Options* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Each option takes the next argument as its value, and the extra step of the index skips it.
    // A lone "-" is too short to be an option and is kept as a file name.
    if (a == "-b" || a == "-m") {
      if (i + 1 >= args.size()) return a + " needs a number";
      char* end = nullptr;
      const long long n = std::strtoll(args[i + 1].c_str(), &end, 10);
      // Trailing characters are refused, so "12x" fails. A budget of 0 is accepted, but a negative
      // one is not: no limit is had by leaving out -b.
      if (!end || *end || n < 0 || (a == "-m" && (n < 1 || n > 48))) return "bad number for " + a;
      if (a == "-b") {
        options->budget = n;
      } else {
        options->poolBytes = static_cast<size_t>(n) << 20;
      }
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      options->files.push_back(a);
    }
  }
  if (options->files.empty()) options->files.push_back("-");  // the script on standard input
  return "";
}

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  // All sources are read before the engine starts, so an unreadable last file stops the run before
  // the first script has any effect.
  std::vector<std::string> sources;
  for (const std::string& name : options.files) {
    std::string text, error;
    if (!ToolReadFile(name, &text, &error)) {
      err << "scriptshell: " << error << '\n';
      return 2;
    }
    // an empty file is taken for a mistake (a wrong name, a script not written yet), not a program
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      err << "scriptshell: " << (name == "-" ? "standard input" : name) << " holds no script\n";
      return 2;
    }
    sources.push_back(std::move(text));
  }
  // This block is the engine's memory pool, so it must outlive the engine and is released after
  // E_term.
  void* block = PlatformHeapAlloc(options.poolBytes, 16);
  if (!block || E_init(0, block, options.poolBytes) != 0) {
    err << "scriptshell: no memory for the engine\n";
    PlatformHeapFree(block);
    return 2;
  }
  gOut = &out;
  int status = 0;
  js_initAtoms();
  js_resetClassPools();
  js_Context* cx = js_initEngine() ? js_newContext(JS_STACK_SLOTS) : nullptr;
  if (!cx) {
    err << "scriptshell: the engine cannot start\n";
    status = 2;
  } else {
    js_setStackGuard(1 << 20);
    Define(cx, "print", Print, 1);
    Define(cx, "eval", Eval, 1);
    // The scripts share one context, so globals set by one file are visible to the next. The first
    // uncaught exception stops the loop.
    for (size_t i = 0; i < sources.size() && status == 0; ++i) {
      // Set again for each file, so instructions used by one script don't shorten the next one's
      // allowance.
      js_setInstructionBudget(cx, options.budget);
      ByteReader reader{&sources[i], 0};
      cx->exception = JS_UNDEFINED;
      js_runScript(cx, js_newReader(&ByteReader::Read, &reader, JS_ENC_UTF8));
      if (cx->exception != JS_UNDEFINED) {
        err << options.files[i] << ": uncaught exception: " << ExceptionText(cx, cx->exception) << '\n';
        status = 1;
      }
    }
  }
  // Also reached when the engine could not start. Teardown runs in reverse: engine, memory
  // manager, then the block beneath them.
  out.flush();
  js_shutdownEngine();
  E_term(nullptr);
  PlatformHeapFree(block);
  gOut = nullptr;
  return status;
}

}  // namespace scriptshell
