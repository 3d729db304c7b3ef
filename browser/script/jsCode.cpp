// The code buffer, name lists and script function cells.
#include "browser/script/jsCode.h"

#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/script/jsString.h"

// ---- decoding ----

// ---- the code buffer ----

namespace {

// Makes room for more bytes, doubling from 64: with 62 bytes used and 5 wanted, the capacity goes
// from 64 to 128. A failure sets failed for good, so later emits do nothing and callers need not
// check each one; js_finishCode reports it once.
bool Reserve(js_CodeBuf* buf, int more) {
  if (buf->failed) return false;
  // Keeping the sum at or below 0x3FFFFFFF means the doubling below ends at 0x40000000 at the
  // latest, which still fits an int.
  if (buf->length > 0x3FFFFFFF - more) {
    buf->failed = 1;
    return false;
  }
  if (buf->length + more <= buf->capacity) return true;
  int cap = buf->capacity ? buf->capacity : 64;
  while (cap < buf->length + more) cap *= 2;
  auto* grown = static_cast<uint8_t*>(js_growBlock(buf->bytes, static_cast<size_t>(cap)));
  if (!grown) {
    buf->failed = 1;
    return false;
  }
  buf->bytes = grown;
  buf->capacity = cap;
  return true;
}

// Notes a jump or a label definition (op 0) at the current length. Because the length only grows,
// the records stay sorted by position, and both js_resolveJumps and js_finishCode rely on that
// order when they sum the saved bytes in one pass.
void AddFixup(js_CodeBuf* buf, int label, int op) {
  if (buf->failed) return;
  if (buf->fixupCount == buf->fixupCapacity) {
    int cap = buf->fixupCapacity ? buf->fixupCapacity * 2 : 16;
    auto* grown = static_cast<js_Fixup*>(js_growBlock(buf->fixups, sizeof(js_Fixup) * cap));
    if (!grown) {
      buf->failed = 1;
      return;
    }
    buf->fixups = grown;
    buf->fixupCapacity = cap;
  }
  js_Fixup& f = buf->fixups[buf->fixupCount];
  f.position = buf->length;
  f.label = label;
  f.op = static_cast<uint8_t>(op);
  f.size = 4;
  // The label keeps the index of its record, not a byte position, so it can be looked up in each
  // new layout while the jumps shrink.
  if (op == 0) buf->labelFixup[label] = buf->fixupCount;
  ++buf->fixupCount;
}

void PutBytes(js_CodeBuf* buf, const uint8_t* bytes, int n) {
  if (!Reserve(buf, n)) return;
  std::memcpy(buf->bytes + buf->length, bytes, static_cast<size_t>(n));
  buf->length += n;
}

bool Fits(int64_t v, int bytes) {
  if (bytes == 1) return v >= -128 && v <= 127;
  if (bytes == 2) return v >= -32768 && v <= 32767;
  return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

js_CodeBuf* js_newCodeBuf() {
  auto* buf = static_cast<js_CodeBuf*>(js_takeBlock(sizeof(js_CodeBuf), true));
  // The compiler skips statements while this is 0, so a new buffer has to start as reachable.
  if (buf) buf->reachable = 1;
  return buf;
}

void js_freeCodeBuf(js_CodeBuf* buf) {
  if (!buf) return;
  if (buf->bytes) E_free(nullptr, buf->bytes);
  if (buf->fixups) E_free(nullptr, buf->fixups);
  if (buf->labelFixup) E_free(nullptr, buf->labelFixup);
  E_free(nullptr, buf);
}

void js_emitOp(js_CodeBuf* buf, int op) {
  const uint8_t b = static_cast<uint8_t>(op);
  PutBytes(buf, &b, 1);
  // Code after these cannot be reached by falling through; js_compileStatement emits nothing more
  // until js_placeLabel sets the flag again.
  if (op == OP_RETURN || op == OP_THROW || op == OP_RET_FINALLY) buf->reachable = 0;
}

// The low five bits of the first byte carry the opcode and the top three the operand size.
// OP_PUSH_INT with 300 does not fit one signed byte, so it becomes A0 2C 01; with -1 it becomes 80
// FF.
void js_emitOpOperand(js_CodeBuf* buf, int op, int32_t value) {
  uint8_t bytes[5];
  const uint8_t n = static_cast<uint8_t>(op & 0x1F);
  const uint32_t u = static_cast<uint32_t>(value);
  int size;
  if (Fits(value, 1)) {
    bytes[0] = JS_OPERAND_1 | n;
    size = 1;
  } else if (Fits(value, 2)) {
    bytes[0] = JS_OPERAND_2 | n;
    size = 2;
  } else {
    bytes[0] = JS_OPERAND_4 | n;
    size = 4;
  }
  for (int i = 0; i < size; ++i) bytes[1 + i] = static_cast<uint8_t>(u >> (8 * i));
  PutBytes(buf, bytes, 1 + size);
}

void js_emitOpDouble(js_CodeBuf* buf, double value) {
  uint8_t bytes[9];
  bytes[0] = JS_OPERAND_DOUBLE | (OP_PUSH_DOUBLE & 0x1F);
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
  PutBytes(buf, bytes, 9);
}

// Labels start at 1, so 0 can stand for failure: js_placeLabel ignores it and js_emitJump marks
// the buffer failed. Entry 0 of labelFixup stays unused, so a capacity of 32 holds labels 1 to 31.
int js_newLabel(js_CodeBuf* buf) {
  if (buf->failed || buf->labels == INT32_MAX - 1) {
    buf->failed = 1;
    return 0;
  }
  const int label = buf->labels + 1;
  if (label >= buf->labelCapacity) {
    int cap = buf->labelCapacity ? buf->labelCapacity * 2 : 32;
    auto* grown = static_cast<int32_t*>(js_growBlock(buf->labelFixup, sizeof(int32_t) * cap));
    if (!grown) {
      buf->failed = 1;
      return 0;
    }
    // 0 is a valid record index, so an unplaced label needs -1; js_resolveJumps tests for it.
    for (int i = buf->labelCapacity; i < cap; ++i) grown[i] = -1;
    buf->labelFixup = grown;
    buf->labelCapacity = cap;
  }
  buf->labels = label;
  return label;
}

void js_placeLabel(js_CodeBuf* buf, int label) {
  if (label <= 0 || label > buf->labels) return;
  AddFixup(buf, label, 0);
  // This holds even if no jump to the label was emitted, so a caller that wants dead code dropped
  // must place a label only when something uses it.
  buf->reachable = 1;
}

void js_emitJump(js_CodeBuf* buf, int op, int label) {
  if (label <= 0 || label > buf->labels) {
    buf->failed = 1;
    return;
  }
  // Recorded before the five bytes are added, so the position is that of the jump's opcode byte.
  AddFixup(buf, label, op);
  if (!Reserve(buf, 5)) return;
  std::memset(buf->bytes + buf->length, 0, 5);
  buf->length += 5;
  if (op == OP_JUMP) buf->reachable = 0;
}

int js_resolveJumps(js_CodeBuf* buf) {
  if (buf->failed) return buf->length;
  // Positions in the current layout: a record's original position less the bytes its earlier jumps
  // saved. Jumps only shrink, so a size chosen for the current layout stays valid in the final one.
  const int n = buf->fixupCount;
  // This check must come first: an unplaced label's -1 would otherwise be used as an index into
  // shifted below, and into finalPos in js_finishCode.
  for (int i = 0; i < n; ++i) {
    if (buf->fixups[i].op != 0 && buf->labelFixup[buf->fixups[i].label] < 0) {
      buf->failed = 1;
      return buf->length;
    }
  }
  const E_Held held(js_takeBlock(sizeof(int32_t) * (n ? n : 1)));
  auto* shifted = static_cast<int32_t*>(held.get());
  if (!shifted) {
    buf->failed = 1;
    return buf->length;
  }
  bool changed = true;
  // Shrinking one jump can bring the target of another into range, so the passes repeat until none
  // changes. It ends because a size only goes down, from 4 to 2 or 1.
  while (changed) {
    changed = false;
    int saved = 0;
    for (int i = 0; i < n; ++i) {
      shifted[i] = buf->fixups[i].position - saved;
      // Added after the record's own position is set: a jump's saving moves only what follows it.
      if (buf->fixups[i].op != 0) saved += 4 - buf->fixups[i].size;
    }
    for (int i = 0; i < n; ++i) {
      js_Fixup& f = buf->fixups[i];
      if (f.op == 0 || f.size == 1) continue;
      const int target = shifted[buf->labelFixup[f.label]];
      const int64_t d = static_cast<int64_t>(target) - shifted[i];
      // d runs from the start of the jump, but the operand counts from its end, 2 bytes on in the
      // short form and 3 in the middle one. So d = 129 gives 127 and fits one byte, while d = 130
      // needs two. For a forward jump d still includes its present operand bytes, so shrinking it
      // only brings the target nearer.
      const int size = Fits(d - 2, 1) ? 1 : Fits(d - 3, 2) ? 2 : 4;
      if (size < f.size) {
        f.size = static_cast<uint8_t>(size);
        changed = true;
      }
    }
  }
  int saved = 0;
  for (int i = 0; i < n; ++i) {
    if (buf->fixups[i].op != 0) saved += 4 - buf->fixups[i].size;
  }
  return buf->length - saved;
}

// Copies the plain stretches between jumps and writes each jump anew in its chosen size. The
// buffer is used up whatever the outcome, so the caller must drop its pointer, as CompileBody
// does.
uint8_t* js_finishCode(js_CodeBuf* buf, int32_t* length) {
  if (length) *length = 0;
  if (!buf) return nullptr;
  const int finalLength = js_resolveJumps(buf);
  // At least one byte is taken, so empty code still gives a block and NULL is left to mean
  // failure.
  E_Held out(buf->failed ? nullptr : js_takeBlock(finalLength > 0 ? finalLength : 1));
  if (out.get()) {
    auto* code = static_cast<uint8_t*>(out.get());
    // new positions of the records
    const int n = buf->fixupCount;
    int saved = 0;
    int from = 0;  // next source byte to copy
    int to = 0;
    // positions of the labels in the final code
    const E_Held held(js_takeBlock(sizeof(int32_t) * (n ? n : 1)));
    auto* finalPos = static_cast<int32_t*>(held.get());
    if (!finalPos) {
      E_free(nullptr, out.release());
    } else {
      for (int i = 0; i < n; ++i) {
        finalPos[i] = buf->fixups[i].position - saved;
        if (buf->fixups[i].op != 0) saved += 4 - buf->fixups[i].size;
      }
      for (int i = 0; i < n; ++i) {
        const js_Fixup& f = buf->fixups[i];
        if (f.op == 0) continue;
        std::memcpy(code + to, buf->bytes + from, static_cast<size_t>(f.position - from));
        to += f.position - from;
        // Skips the whole five-byte reservation, whatever size the jump ended up with.
        from = f.position + 5;
        const int target = finalPos[buf->labelFixup[f.label]];
        // Counted from the end of the jump: an OP_JUMP at 20 to a label at 10 with a one-byte
        // operand gets 10 - 20 - 1 - 1 = -12, written as 93 F4.
        const int32_t distance = target - finalPos[i] - 1 - f.size;
        const uint8_t form = f.size == 1 ? JS_OPERAND_1 : f.size == 2 ? JS_OPERAND_2 : JS_OPERAND_4;
        code[to++] = static_cast<uint8_t>(form | (f.op & 0x1F));
        for (int k = 0; k < f.size; ++k) code[to++] = static_cast<uint8_t>(static_cast<uint32_t>(distance) >> (8 * k));
      }
      std::memcpy(code + to, buf->bytes + from, static_cast<size_t>(buf->length - from));
      to += buf->length - from;
      if (length) *length = to;
    }
  }
  js_freeCodeBuf(buf);
  return static_cast<uint8_t*>(out.release());
}

// ---- name lists ----

js_NameList* js_newNameList() { return static_cast<js_NameList*>(js_takeBlock(sizeof(js_NameList), true)); }

void js_freeNameList(js_NameList* list) {
  if (!list) return;
  if (list->items) E_free(nullptr, list->items);
  E_free(nullptr, list);
}

// Appends without looking for duplicates. On failure the old entries stay and failed is set, so
// callers may ignore the result and test the flag once at the end.
int js_nameListAdd(js_NameList* list, js_Value v) {
  if (!list) return -1;
  if (list->count == list->capacity) {
    int cap = list->capacity ? list->capacity * 2 : 8;
    auto* grown = static_cast<js_Value*>(js_growBlock(list->items, sizeof(js_Value) * cap));
    if (!grown) {
      list->failed = 1;
      return -1;
    }
    list->items = grown;
    list->capacity = cap;
  }
  list->items[list->count] = v;
  return list->count++;
}

int js_nameListFind(const js_NameList* list, js_Value v) {
  if (!list) return -1;
  // Going down makes the latest of equal names win: for parameters (a, a) the name a gives slot 1,
  // and an inner catch name is found before an outer one.
  for (int i = list->count - 1; i >= 0; --i) {
    if (list->items[i] == v) return i;
  }
  return -1;
}

int js_nameListIndex(js_NameList* list, js_Value v) {
  if (!list) return -1;
  for (int i = 0; i < list->count; ++i) {
    if (list->items[i] == v) return i;
  }
  return js_nameListAdd(list, v);
}

// NULL means either an empty list or no memory; CompileBody tells them apart by the count.
js_ValueArray* js_nameListToArray(const js_NameList* list) {
  if (!list || list->count == 0) return nullptr;
  js_ValueArray* a = js_newValueArray(list->count, JS_UNDEFINED);
  if (!a) return nullptr;
  for (int i = 0; i < list->count; ++i) js_valueArrayData(a)[i] = list->items[i];
  return a;
}

// ---- script functions ----

const js_Class js_functionClass = {
    "byte code", JS_CLASS_BYTECODE, js_functionMark, js_functionFinalize, js_functionGetProperty,
    nullptr,     nullptr,           nullptr};

void js_initFunctionPool() { js_registerClassPool(&js_functionClass, sizeof(js_Function), 32, 32); }

js_Function* js_newFunction(js_Context* cx, js_Script* script) {
  if (!script) return nullptr;
  auto* f = static_cast<js_Function*>(js_allocCell(cx, JS_CLASS_BYTECODE));
  if (!f) return nullptr;
  js_initObject(&f->header, JS_ATOM_Function, js_standardPrototype(JS_ATOM_Function));
  f->script = script;
  f->scope = nullptr;
  // Counted only once the cell exists, so on NULL the caller still owns the script and has to drop
  // it.
  ++script->refs;
  return f;
}

int32_t js_slotOfName(const js_Script* script, js_Value name) {
  if (!script || !script->slots.props) return JS_NO_SLOT;
  // The answer for a name never changes (the slot names are fixed when the script is compiled and
  // stay alive with it, so a word once found to be no slot name never becomes one).
  js_SlotCacheEntry& c = const_cast<js_Script*>(script)->slotCache[(name.word() >> 3) % JS_SLOT_CACHE_SIZE];
  if (c.used && c.name == name) return c.slot;
  js_Property* e = js_findOwnEntry(const_cast<js_Object*>(&script->slots), name);
  // The tree also maps slot numbers back to names, without JS_PROP_SLOT; the flag test keeps such
  // an entry from being taken for a slot.
  const int32_t slot = !e || !(e->flags & JS_PROP_SLOT) || !js_isInt(e->value) ? JS_NO_SLOT : js_intValue(e->value);
  c.name = name;
  c.slot = slot;
  c.used = 1;
  return slot;
}

js_Value js_functionGetProperty(js_Context*, js_Object* obj, js_Value key) {
  auto* f = reinterpret_cast<js_Function*>(obj);
  // Answered from the script before the object's own properties, so an own property called length
  // is not seen through here.
  if (key == js_predefinedAtom(JS_ATOM_length)) return js_makeInt(f->script ? f->script->paramCount : 0);
  return js_getOwnProperty(obj, key);
}

void js_functionMark(void* cell) {
  js_objectMark(cell);
  auto* f = static_cast<js_Function*>(cell);
  // The script is no cell of its own, so every function sharing it marks what the script holds.
  if (f->script) {
    js_mark(f->script->name);
    js_markValueArray(f->script->constants);
    js_markPropTree(f->script->slots.props);
  }
  if (f->scope) js_markCell(f->scope);
}

// Drops one reference and frees the script with the last. DropScript sets the count to 1 first, to
// free a script that no function has yet through the same path.
void js_releaseScript(js_Script* script) {
  if (!script || --script->refs > 0) return;
  if (script->code) E_free(nullptr, script->code);
  js_freeValueArray(script->constants);
  js_freePropTree(script->slots.props);
  E_free(nullptr, script);
}

void js_functionFinalize(void* cell) {
  auto* f = static_cast<js_Function*>(cell);
  js_objectFinalize(cell);
  js_releaseScript(f->script);
  f->script = nullptr;
}
