/*
 * Gathers display-list pieces as keyed nodes on a linked chain, then orders the chain and threads
 * the pieces together with jumps. Begin and End functions bracket words written straight at the
 * context's list position, while Add functions record pieces, state calls, sub-lists or callbacks
 * prepared elsewhere. Execution appends a terminator, sorts, and walks the nodes, filling the hole
 * in the context's pendingLink and leaving the end of the newest piece as the next hole. Nested
 * lists share that link and the state cache, so a frame list must be open before anything
 * executes.
 */
#include "k5w/K5WCommandList.h"

#include <cstring>

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WMath.h"
#include "platform/ge/GeCommands.h"

namespace {

// Frame-memory units (16 bytes) a node of each kind takes: the head, plus its arguments.
constexpr uint32_t kHeadBytes = 16;
static_assert(sizeof(K5WCommandNode) - sizeof(K5WCommandNode::u) == kHeadBytes);

// Rounds up to whole units: 12 argument bytes give (16 + 12 + 15) / 16 = 2, and none gives 1. A
// node is only as large as its kind needs, so copying a whole K5WCommandNode can read past its
// memory.
uint32_t NodeUnits(uint32_t argumentBytes) { return (kHeadBytes + argumentBytes + 15) / 16; }

uint32_t Address(const void* p) { return GeAddressOf(p); }

void AppendNode(K5WCommandList* list, K5WCommandNode* n) {
  if (list->tail)
    list->tail->next = n;
  else
    list->first = n;
  list->tail = n;
  list->nodeCount += 1;
}

K5WCommandNode* NewNode(K5WCommandList* list, uint32_t key, uint32_t kind, uint32_t argumentBytes) {
  auto* n = static_cast<K5WCommandNode*>(K5WContext__AllocFrame(list->ctx, NodeUnits(argumentBytes)));
  n->key = key;
  n->next = nullptr;
  n->chunkStart = 0;
  n->kind = kind;
  AppendNode(list, n);
  return n;
}

// ---- chunks ----

enum class Chunk { kPlain, kState, kRaw };

// The node is allocated before the chunk address is taken, because the allocation can move the
// list position back to the slot start when the slot is full. Start and end begin as the same
// address, so a chunk that was not ended counts as empty.
uint32_t* Begin(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList, Chunk type, bool aligned) {
  K5WCommandNode* n;
  switch (type) {
    case Chunk::kRaw: n = NewNode(list, key, 0, 0); break;
    case Chunk::kState:
      n = NewNode(list, key, K5W_NODE_STATE_CHUNK, sizeof n->u.state);
      n->u.state.slot = slot;
      n->u.state.stateList = Address(stateList);
      break;
    default:
      n = NewNode(list, key, K5W_NODE_PLAIN_CHUNK, sizeof n->u.plain);
      n->u.plain.slot = slot;
      break;
  }
  uint8_t* start = K5WContext__ChunkStart(list->ctx, aligned);
  uint32_t a = Address(start);
  if (type == Chunk::kRaw) {
    n->chunkStart = a;
    n->kind = a;
  } else if (type == Chunk::kState) {
    n->u.state.start = n->u.state.end = a;
  } else {
    n->u.plain.start = n->u.plain.end = a;
  }
  // End finds its node here, so chunks of one list cannot nest: a second Begin replaces the first
  // node.
  list->open = n;
  return reinterpret_cast<uint32_t*>(start);
}

void End(K5WCommandList* list, uint32_t* end, bool aligned) {
  K5WCommandNode* n = list->open;
  uint32_t e = Address(end), start = 0;
  if (n) {
    // chunkStart is tested before kind because a raw chunk's kind field holds an address and must
    // not be compared with node kinds.
    if (n->chunkStart) {
      start = n->chunkStart;
      n->kind = e;
    } else if (n->kind == K5W_NODE_STATE_CHUNK) {
      start = n->u.state.start;
      n->u.state.end = e;
    } else {
      start = n->u.plain.start;
      n->u.plain.end = e;
    }
    list->byteTotal += e - start;
  }
  // The 8 bytes skipped after end stay free for the jump that execution writes once the next piece
  // is known.
  K5WContext__ChunkEnd(list->ctx, reinterpret_cast<uint8_t*>(end) + 8, aligned);
}

// ---- executors ----

void LinkTo(K5WContext* ctx, uint32_t target) { K5WContext__Link(ctx, GePointer(target)); }

// Writes BASE + CALL to the state list at the list position after linking to it; returns the address
// after the call.
uint32_t* CallState(K5WContext* ctx, uint32_t stateList) {
  // The caller must have secured the room with BuildRoom and must advance listPos itself; neither
  // happens here.
  uint32_t* p = reinterpret_cast<uint32_t*>(ctx->listPos);
  K5WContext__Link(ctx, p);
  return K5WGe__Call(p, GePointer(stateList));
}

// Runs one executor node; nonzero ends the list.
uint32_t Run(K5WContext* ctx, K5WCommandNode* n) {
  switch (n->kind) {
    case K5W_NODE_PLAIN_CHUNK: {
      // Clearing the entry makes the next state chunk or state call on this slot call its state
      // list again, even the one that was current before. The mask folds slots into 0 to 3, so
      // slot 5 shares entry 1.
      ctx->stateCache[n->u.plain.slot & 3] = 0;
      LinkTo(ctx, n->u.plain.start);
      ctx->pendingLink = static_cast<uint32_t*>(GePointer(n->u.plain.end));
      return 0;
    }
    case K5W_NODE_STATE_CHUNK: {
      uint32_t slot = n->u.state.slot & 3;
      if (ctx->stateCache[slot] == n->u.state.stateList) {
        LinkTo(ctx, n->u.state.start);
      } else {
        // A failed BuildRoom has also marked the slot full, which stops the enclosing lists as
        // well as this one.
        if (!K5WContext__BuildRoom(ctx, 16)) return 1;
        ctx->stateCache[slot] = n->u.state.stateList;
        uint32_t* p = CallState(ctx, n->u.state.stateList);
        K5WGe__Jump(p, GePointer(n->u.state.start));
        ctx->listPos += 16;
      }
      ctx->pendingLink = static_cast<uint32_t*>(GePointer(n->u.state.end));
      return 0;
    }
    case K5W_NODE_STATE_CALL: {
      uint32_t slot = n->u.state.slot & 3;
      if (ctx->stateCache[slot] == n->u.state.stateList) return 0;
      if (!K5WContext__BuildRoom(ctx, 16)) return 1;
      ctx->stateCache[slot] = n->u.state.stateList;
      // What follows is not known yet, so the two words after the call become the open hole; they
      // are the second half of the 16 bytes skipped below.
      ctx->pendingLink = CallState(ctx, n->u.state.stateList);
      ctx->listPos += 16;
      return 0;
    }
    case K5W_NODE_STATE_FORGET: ctx->stateCache[n->u.state.slot & 3] = 0; return 0;
    case K5W_NODE_SUB_LIST: K5WCommandList__Execute(ctx, n->u.list); return 0;
    case K5W_NODE_CALLBACK: return n->u.callback.function(n->u.callback.data, n->u.callback.data2);
    case K5W_NODE_MESSAGE:
      // The text is printed as it is, never taken as a format.
      K5WDebug__Printf("%s", n->u.text);
      return 0;
    case K5W_NODE_TERMINATOR: return 1;
    default: return 0;
  }
}

// ---- sorting ----

inline uint32_t SortKey(const K5WCommandNode* n, bool ascending) { return ascending ? n->key : ~n->key; }

uint32_t Count(const K5WCommandList* list) {
  uint32_t n = 0;
  for (const K5WCommandNode* p = list->first; p; p = p->next) ++n;
  return n;
}

void Relink(K5WCommandList* list, K5WCommandNode* const* order, uint32_t n) {
  for (uint32_t i = 0; i + 1 < n; ++i) order[i]->next = order[i + 1];
  if (n) {
    order[n - 1]->next = nullptr;
    list->first = order[0];
    list->tail = order[n - 1];
  }
}

// Scratch of the sorts (the console used its 16 KB scratchpad).
struct SortPair {
  uint32_t key;
  K5WCommandNode* node;
};
// Static scratch shared by all lists, so two sorts must not overlap. A sub-list can still sort
// during its parent's execution, because the parent's own sort has finished by then.
SortPair gPairs[32];
K5WCommandNode* gBucketHead[256];
K5WCommandNode* gBucketTail[256];

}  // namespace

uint32_t K5W__OrderKey(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b ^ (static_cast<uint32_t>(static_cast<int32_t>(b) >> 31) | 0x80000000u);
}

void K5WCommandList__Init(K5WCommandList* list, K5WContext* ctx, uint32_t sortKind, uint32_t direction,
                          uint32_t extra) {
  K5WCommandList__Clear(list);
  list->ctx = ctx;
  list->sortKind = sortKind;
  list->direction = direction;
  list->extra = extra;
  list->open = nullptr;
  list->nodeCount = 0;
  list->byteTotal = 0;
}

// Detaches the nodes without freeing them, as they belong to frame memory. The context, sort
// settings, open node and both counters stay as they were, so Init and Append reset the counters
// themselves.
void K5WCommandList__Clear(K5WCommandList* list) {
  list->key = 0;
  list->first = nullptr;
  list->chunkStart = 0;
  list->unused = 0;
  list->tail = nullptr;
}

uint32_t* K5WCommandList__BeginChunk(K5WCommandList* list, uint32_t key, uint32_t slot) {
  return Begin(list, key, slot, nullptr, Chunk::kPlain, true);
}
void K5WCommandList__EndChunk(K5WCommandList* list, uint32_t* end) { End(list, end, true); }
uint32_t* K5WCommandList__BeginChunkUnaligned(K5WCommandList* list, uint32_t key, uint32_t slot) {
  return Begin(list, key, slot, nullptr, Chunk::kPlain, false);
}
void K5WCommandList__EndChunkUnaligned(K5WCommandList* list, uint32_t* end) { End(list, end, false); }

uint32_t* K5WCommandList__BeginStateChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList) {
  return Begin(list, key, slot, stateList, Chunk::kState, true);
}
void K5WCommandList__EndStateChunk(K5WCommandList* list, uint32_t* end) { End(list, end, true); }
uint32_t* K5WCommandList__BeginStateChunkUnaligned(K5WCommandList* list, uint32_t key, uint32_t slot,
                                                   const void* stateList) {
  return Begin(list, key, slot, stateList, Chunk::kState, false);
}
void K5WCommandList__EndStateChunkUnaligned(K5WCommandList* list, uint32_t* end) { End(list, end, false); }

// Running a raw chunk leaves the state cache untouched, so a state change made inside one goes
// unnoticed by later state chunks and state calls.
uint32_t* K5WCommandList__BeginRaw(K5WCommandList* list, uint32_t key) {
  return Begin(list, key, 0, nullptr, Chunk::kRaw, true);
}
void K5WCommandList__EndRaw(K5WCommandList* list, uint32_t* end) { End(list, end, true); }
uint32_t* K5WCommandList__BeginRawUnaligned(K5WCommandList* list, uint32_t key) {
  return Begin(list, key, 0, nullptr, Chunk::kRaw, false);
}
void K5WCommandList__EndRawUnaligned(K5WCommandList* list, uint32_t* end) { End(list, end, false); }

// Records words that already exist, without moving the list position. The two words at end must be
// free, as execution writes the next jump there.
uint32_t K5WCommandList__AddChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* start,
                                  const void* end) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_PLAIN_CHUNK, sizeof n->u.plain);
  n->u.plain.slot = slot;
  n->u.plain.start = Address(start);
  n->u.plain.end = Address(end);
  list->byteTotal += n->u.plain.end - n->u.plain.start;
  return list->nodeCount;
}

uint32_t K5WCommandList__AddStateChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList,
                                       const void* start, const void* end) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_STATE_CHUNK, sizeof n->u.state);
  n->u.state.slot = slot;
  n->u.state.stateList = Address(stateList);
  n->u.state.start = Address(start);
  n->u.state.end = Address(end);
  list->byteTotal += n->u.state.end - n->u.state.start;
  return list->nodeCount;
}

uint32_t K5WCommandList__AddStateCall(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_STATE_CALL, sizeof n->u.state);
  n->u.state.slot = slot;
  n->u.state.stateList = Address(stateList);
  n->u.state.start = n->u.state.end = 0;
  return list->nodeCount;
}

uint32_t K5WCommandList__AddStateForget(K5WCommandList* list, uint32_t key, uint32_t slot) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_STATE_FORGET, sizeof n->u.state);
  n->u.state.slot = slot;
  return list->nodeCount;
}

void K5WCommandList__AddSubList(K5WCommandList* list, uint32_t key, K5WCommandList* sub) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_SUB_LIST, sizeof n->u.list);
  n->u.list = sub;
}

void K5WCommandList__AddCallback(K5WCommandList* list, uint32_t key, K5WCommandCallback function, void* data,
                                 void* data2) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_CALLBACK, sizeof n->u.callback);
  n->u.callback.function = function;
  n->u.callback.data = data;
  n->u.callback.data2 = data2;
}

// The text is copied, so the caller's buffer may change afterwards. The unit count leaves room for
// the final zero: 15 characters fit in 1 unit, 16 take 2.
uint32_t K5WCommandList__AddMessage(K5WCommandList* list, uint32_t key, const char* text) {
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(K5WContext__AllocFrame(list->ctx, static_cast<uint32_t>(length / 16 + 1)));
  std::memcpy(copy, text, length + 1);
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_MESSAGE, sizeof n->u.text);
  n->u.text = copy;
  return list->nodeCount;
}

void K5WCommandList__AddTerminator(K5WCommandList* list, uint32_t key) { NewNode(list, key, K5W_NODE_TERMINATOR, 0); }

void K5WCommandList__AddEntry(K5WCommandList* list, uint32_t key, K5WPacketEntry* entry) {
  K5WCommandNode* n = NewNode(list, key, K5W_NODE_ENTRY, sizeof n->u.entry);
  n->u.entry = entry;
}

void K5WCommandList__Append(K5WCommandList* list, K5WCommandList* other) {
  if (!other->first) return;
  if (list->tail)
    list->tail->next = other->first;
  else
    list->first = other->first;
  list->tail = other->tail;
  list->nodeCount += other->nodeCount;
  list->byteTotal += other->byteTotal;
  K5WCommandList__Clear(other);
  other->nodeCount = 0;
  other->byteTotal = 0;
}

void K5WCommandList__BubbleSort(K5WCommandList* list, bool ascending) {
  if (Count(list) > 32) {  // beyond the scratch pairs
    K5WCommandList__RadixSort(list, ascending);
    return;
  }
  uint32_t n = 0;
  // For a descending sort the key is complemented, so the loops below only sort upwards: keys 1
  // and 5 become 0xFFFFFFFE and 0xFFFFFFFA, which puts 5 first. Equal keys stay equal and keep
  // their order.
  for (K5WCommandNode* p = list->first; p; p = p->next) gPairs[n++] = {SortKey(p, ascending), p};
  if (n < 2) return;
  // Bidirectional passes over the range up to the last swap, until a pass swaps nothing; strict
  // comparisons keep equal keys in their order.
  uint32_t lo = 0, hi = n - 1;
  while (lo < hi) {
    uint32_t last = lo;
    bool swapped = false;
    for (uint32_t i = lo; i < hi; ++i) {
      if (gPairs[i].key > gPairs[i + 1].key) {
        SortPair t = gPairs[i];
        gPairs[i] = gPairs[i + 1];
        gPairs[i + 1] = t;
        last = i;
        swapped = true;
      }
    }
    if (!swapped) break;
    // Everything after the last swap is in its final place. Keys 3, 1, 2 become 1, 2, 3 with the
    // last swap at index 1, so the backward pass checks only the first pair.
    hi = last;
    swapped = false;
    last = hi;
    for (uint32_t i = hi; i > lo; --i) {
      if (gPairs[i - 1].key > gPairs[i].key) {
        SortPair t = gPairs[i];
        gPairs[i] = gPairs[i - 1];
        gPairs[i - 1] = t;
        last = i;
        swapped = true;
      }
    }
    if (!swapped) break;
    lo = last;
  }
  K5WCommandNode* order[32];
  for (uint32_t i = 0; i < n; ++i) order[i] = gPairs[i].node;
  Relink(list, order, n);
}

// Makes four passes over the key's bytes, lowest first, and depends on each pass being stable,
// which appending at the bucket tail ensures. Keys 0x0102 and 0x0201 trade places in the first
// pass, are put back by the second, and the last two leave them so.
void K5WCommandList__RadixSort(K5WCommandList* list, bool ascending) {
  K5WCommandNode* chain = list->first;
  if (!chain) return;
  K5WCommandNode* last = nullptr;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    for (int b = 0; b < 256; ++b) gBucketHead[b] = gBucketTail[b] = nullptr;
    for (K5WCommandNode* p = chain; p;) {
      K5WCommandNode* next = p->next;
      uint32_t b = (SortKey(p, ascending) >> shift) & 0xFF;
      p->next = nullptr;
      if (gBucketTail[b])
        gBucketTail[b]->next = p;
      else
        gBucketHead[b] = p;
      gBucketTail[b] = p;
      p = next;
    }
    chain = nullptr;
    last = nullptr;
    for (int b = 0; b < 256; ++b) {
      if (!gBucketHead[b]) continue;
      if (last)
        last->next = gBucketHead[b];
      else
        chain = gBucketHead[b];
      last = gBucketTail[b];
    }
  }
  list->first = chain;
  list->tail = last;
}

void K5WCommandList__Sort(K5WCommandList* list) {
  // Sorting and execution follow next until null, so the chain is cut at tail even when no sorting
  // is wanted.
  if (list->tail) list->tail->next = nullptr;
  if (list->sortKind != 1 && list->sortKind != 2) return;
  bool ascending = list->direction == 1;
  if (Count(list) < 32)
    K5WCommandList__BubbleSort(list, ascending);
  else
    K5WCommandList__RadixSort(list, ascending);
}

void K5WCommandList__Execute(K5WContext* ctx, K5WCommandList* list) {
  // The terminator takes the largest key in ascending order and the smallest otherwise; nodes with
  // the same key were appended earlier and, by the stable sort, still precede it. It stays in the
  // list, so with sortKind 0 nodes added after one execution are not reached by the next.
  K5WCommandList__AddTerminator(list, list->direction == 1 ? 0xFFFFFFFFu : 0u);
  K5WCommandList__Sort(list);
  for (K5WCommandNode* n = list->first; n && !ctx->slotFull; n = n->next) {
    // Runs of raw chunks are linked without calls.
    while (n && n->chunkStart) {
      LinkTo(ctx, n->chunkStart);
      ctx->pendingLink = static_cast<uint32_t*>(GePointer(n->kind));
      n = n->next;
    }
    if (!n || Run(ctx, n)) break;
  }
}
