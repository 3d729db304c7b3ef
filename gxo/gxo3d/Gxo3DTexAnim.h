// Texture animations: 16 sequences of up to 24 textures, each played on one texture slot of a 3D
// object (animated surfaces, faces, texture swaps). A playing animation puts frame trunc(counter) on
// its object's texture slot every frame and advances the counter by its rate; at the end it starts
// again (loop) or gives the object its own texture back and stops. Slots are not checked: callers
// pass the slots that the entry functions returned.
#pragma once

#include <cstdint>

constexpr int kGxo3DTexAnimMax = 16;
constexpr int kGxo3DTexAnimFrames = 24;

struct GXOTEXANIM {
  uint8_t used;
  uint8_t keep;  // survives the release before a mode change
  uint8_t playing;
  uint8_t loop;
  float counter;        // frames shown so far (the frame shown is its integer part)
  float rate;           // frames advanced per game frame
  int32_t object;       // GxoObjID, -1 none
  int32_t textureSlot;  // of that object
  int32_t count;
  int32_t frames[kGxo3DTexAnimFrames];  // GxoTexID, -1 none
};

// Registers the frames directory + name + ".gim" under the names (at most 24; a name whose texture
// cannot be registered is left out) into a free slot, which is returned; -1 when none is free.
int32_t Gxo3DEntryTexAnim(const char* directory, const char* const* names, int32_t count, int32_t type,
                          int32_t section);
// The same with the names as file names: path directory + name, key the name without its extension.
int32_t Gxo3DEntryTexAnimNames(const char* directory, const char* const* names, int32_t count, int32_t type,
                               int32_t section);
void Gxo3DPlayTexAnim(int32_t object, int32_t textureSlot, int32_t anim, uint8_t loop, float rate);
void Gxo3DSetTexAnimFrame(int32_t object, int32_t textureSlot, int32_t anim, int32_t frame);
void Gxo3DStopTexAnim(int32_t anim);
void Gxo3DSetTexAnimKeep(int32_t anim, uint8_t keep);
const GXOTEXANIM* Gxo3DGetTexAnim(int32_t anim);
// Adds 1 to counts[id] for every frame of every kept animation (the texture purge).
void Gxo3DCountTexAnimTextures(int32_t* counts);
// Every slot not used or not kept gives its textures back and is reset (before a mode change).
void Gxo3DReleaseTexAnims();

// Layer hooks: start-up, every frame, mode exit (every slot stopped without restoring the textures).
void Gxo3DClearTexAnims();
void Gxo3DTickTexAnims();
void Gxo3DStopTexAnims();
