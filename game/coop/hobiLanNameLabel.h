// The co-op name labels and the start/end banner: a module of the window task. Up to five labels float
// over the partners and the own player; the banner marks the start and the end of the play time.
#pragma once

#include <cstdint>

enum : int32_t {
  HOBI_LAN_NAMES = 5,       // labels at most
  HOBI_LAN_NAME_CHARS = 12  // bytes of a label text
};

struct hobiLanName {
  char text[HOBI_LAN_NAME_CHARS + 1];
  int32_t length;
  float x, y;  // screen position in pixels
  float depth;
  float colour[4];
  uint8_t used;
  uint8_t release;  // 0 none, 1 requested, 2 freed in the next frame
};

// The label records (for tests and the drawing).
const hobiLanName* hobiGetLANName(int32_t id);

// The module's hooks: load and term do nothing.
void hobiLANNameLoad();
void hobiLANNameInit();
void hobiLANNameTerm();
void hobiLANNameUpdate();

// A label with the text at (x, y): its id 0-4, or -1 when five exist already.
int32_t kmhobiCreateLANName(const char* text, float x, float y);
// Requests the label's release (it goes within two frames): 1 for a used label, else 0.
int32_t kmhobiDeleteLANName(int32_t id);
void kmhobiSetLANNamePos(int32_t id, float x, float y);

// The banner: start (kind 0) or end (kind 1) for the given seconds, only while no banner is in its
// sequence; open (1) until the sequence has ended.
void kmhobiOpenLANStart(int32_t seconds);
void kmhobiOpenLANEnd(int32_t seconds);
int32_t kmhobiIsLANStartOpen();
int32_t kmhobiIsLANEndOpen();

// The per-frame steps the update hook runs.
void hobiDrawLANNames();
void hobiUpdateStartEnd();
