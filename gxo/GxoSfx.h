// Sound effects: the bank entry record that the field's sound list fills and the framework loads.
#pragma once

#include <cstdint>

struct GXOSFXSOUND {
  int32_t number;  // 0 to 255
  char path[256];  // full disc path of a VAG file
  void* data;      // the file's bytes after its 48-byte header, once loaded
  int32_t size;    // bytes after the header, or the negative size query of a missing file
  int32_t mode;    // 1: looping on voice 30 or 31; else the loop flag of a round-robin voice
  int32_t pitch;   // 4096: the sample's own pitch
  int32_t envelopeFlag;
  int32_t attack;
  int32_t decay;
  int32_t sustain;
  int32_t release;
  int32_t volumeLeft;
  int32_t volumeRight;
  int32_t effectLeft;
  int32_t effectRight;
};
