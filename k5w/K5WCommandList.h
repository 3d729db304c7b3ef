// Command lists: sorted chains of nodes in frame memory that become the frame's display list.
//
// A node carries a 32-bit order key and either a raw chunk of graphics-engine words (start and end)
// or an executor kind with its arguments. Executing a list sorts its nodes by key and links the chunks
// into one chain: the two-word hole left after each piece becomes BASE + JUMP to the next one. State
// sub-lists are called only when the context's state cache shows another one current.
//
// Nodes, lists and the chunks they point at live in the engine context's frame memory and list area,
// both inside the work area in console memory; the node's next field and chunk addresses are 32-bit.
#pragma once

#include <cstdint>

#include "platform/p32.h"

struct K5WContext;
struct K5WCommandList;

// What a node does when the list reaches it (raw chunk nodes have none: their chunk start is nonzero).
enum K5WNodeKind : uint32_t {
  K5W_NODE_PLAIN_CHUNK = 1,
  K5W_NODE_STATE_CHUNK,
  K5W_NODE_STATE_CALL,
  K5W_NODE_STATE_FORGET,
  K5W_NODE_SUB_LIST,
  K5W_NODE_CALLBACK,
  K5W_NODE_MESSAGE,
  K5W_NODE_TERMINATOR,
  K5W_NODE_ENTRY,  // a render stage's entry-list node (never executed)
};

// A callback node's function: nonzero ends the execution of its list.
using K5WCommandCallback = uint32_t (*)(void* data, void* data2);

struct K5WRenderStage;
struct K5WPacketEntry;

struct K5WCommandNode {
  uint32_t key;
  p32<K5WCommandNode> next;
  uint32_t chunkStart;  // graphics-engine address of a raw chunk, 0 for the other kinds
  uint32_t kind;        // raw chunk: its end address; otherwise a K5WNodeKind
  union {
    struct {
      uint32_t slot, start, end;
    } plain;
    struct {
      uint32_t slot, stateList, start, end;
    } state;  // state chunk, state call (start and end unused), state forget (slot only)
    K5WCommandList* list;
    struct {
      K5WCommandCallback function;
      void* data;
      void* data2;
    } callback;
    const char* text;
    K5WPacketEntry* entry;
  } u;
};

struct K5WCommandList {
  // Laid out as the head of a node, so that an empty list is its own tail.
  uint32_t key;
  p32<K5WCommandNode> first;
  uint32_t chunkStart;
  uint32_t unused;
  K5WCommandNode* tail;
  K5WContext* ctx;
  uint32_t sortKind;   // 0 keep the order of appending; 1 and 2 sort by key
  uint32_t direction;  // 1 ascending, any other value descending
  uint32_t extra;
  K5WCommandNode* open;  // the chunk node opened by the last Begin call
  uint32_t nodeCount;
  uint32_t byteTotal;  // sum over closed chunks of end - start
};

// Order key of a float: comparing keys as unsigned numbers orders the floats.
uint32_t K5W__OrderKey(float f);

void K5WCommandList__Init(K5WCommandList* list, K5WContext* ctx, uint32_t sortKind, uint32_t direction, uint32_t extra);
void K5WCommandList__Clear(K5WCommandList* list);

// Chunks written at the list position. The aligned forms start at the position rounded up to 128
// bytes and leave it at end + 8 rounded up to 128; the unaligned forms start where it is and leave it
// at end + 8. The two words after end are kept for the link.
uint32_t* K5WCommandList__BeginChunk(K5WCommandList* list, uint32_t key, uint32_t slot);
void K5WCommandList__EndChunk(K5WCommandList* list, uint32_t* end);
uint32_t* K5WCommandList__BeginChunkUnaligned(K5WCommandList* list, uint32_t key, uint32_t slot);
void K5WCommandList__EndChunkUnaligned(K5WCommandList* list, uint32_t* end);
uint32_t* K5WCommandList__BeginStateChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList);
void K5WCommandList__EndStateChunk(K5WCommandList* list, uint32_t* end);
uint32_t* K5WCommandList__BeginStateChunkUnaligned(K5WCommandList* list, uint32_t key, uint32_t slot,
                                                   const void* stateList);
void K5WCommandList__EndStateChunkUnaligned(K5WCommandList* list, uint32_t* end);
uint32_t* K5WCommandList__BeginRaw(K5WCommandList* list, uint32_t key);
void K5WCommandList__EndRaw(K5WCommandList* list, uint32_t* end);
uint32_t* K5WCommandList__BeginRawUnaligned(K5WCommandList* list, uint32_t key);
void K5WCommandList__EndRawUnaligned(K5WCommandList* list, uint32_t* end);

// Nodes for things built elsewhere. Those returning a count return the new node count.
uint32_t K5WCommandList__AddChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* start,
                                  const void* end);
uint32_t K5WCommandList__AddStateChunk(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList,
                                       const void* start, const void* end);
uint32_t K5WCommandList__AddStateCall(K5WCommandList* list, uint32_t key, uint32_t slot, const void* stateList);
uint32_t K5WCommandList__AddStateForget(K5WCommandList* list, uint32_t key, uint32_t slot);
void K5WCommandList__AddSubList(K5WCommandList* list, uint32_t key, K5WCommandList* sub);
void K5WCommandList__AddCallback(K5WCommandList* list, uint32_t key, K5WCommandCallback function, void* data,
                                 void* data2);
uint32_t K5WCommandList__AddMessage(K5WCommandList* list, uint32_t key, const char* text);
void K5WCommandList__AddTerminator(K5WCommandList* list, uint32_t key);
// Appends a node that names a packet entry (a render stage's entry list; no entry = reset marker).
void K5WCommandList__AddEntry(K5WCommandList* list, uint32_t key, K5WPacketEntry* entry);

// Joins other's nodes after the list's tail and leaves other empty.
void K5WCommandList__Append(K5WCommandList* list, K5WCommandList* other);

// Sorts the nodes as the list's kind and direction say (stable: equal keys keep their order).
void K5WCommandList__Sort(K5WCommandList* list);
// The two sorts behind K5WCommandList__Sort (fewer than 32 nodes bubble, otherwise radix); both
// leave the chain in the same order.
void K5WCommandList__BubbleSort(K5WCommandList* list, bool ascending);
void K5WCommandList__RadixSort(K5WCommandList* list, bool ascending);

// Appends a terminator, sorts, and links the chunks into the display list in order.
void K5WCommandList__Execute(K5WContext* ctx, K5WCommandList* list);
