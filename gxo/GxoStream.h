// Music streaming: one piece at a time, decoded by the music decoder (platform/PlatformAtrac.h) on the
// thread "ATRAC3 play thread" and written to audio channel 1, from memory (the game's way: the file
// loaded whole) or from a file read on in 128 KB pieces. A piece plays with a loop count and a volume
// (0 to 32768) and ends at once or with a linear fade-out (a step taken off the volume after every
// decoded frame of 2048 samples). The frame loop reaps the ended thread (GxoReapMusicThread).
#pragma once

#include <cstdint>

// Stream states.
enum : int32_t { GXO_STREAM_NONE = -2, GXO_STREAM_ENDED = -1, GXO_STREAM_PLAYING = 0, GXO_STREAM_PAUSED = 1 };

// kGxoStreamStarted, or kGxoStreamRefused (music off, a piece already there, the decoder or the thread
// refused).
enum : int32_t { kGxoStreamStarted = 0, kGxoStreamRefused = -1 };
int32_t GxoStartStreamMem(const void* data, int32_t size, int32_t loops, int32_t volume);
int32_t GxoStartStreamMemDefault(const void* data, int32_t size, int32_t loops);
int32_t GxoStartStreamFile(const char* path, int32_t loops, int32_t volume);
int32_t GxoStartStreamFileDefault(const char* path, int32_t loops);
// -1 (or any negative value) stops at the next frame; n > 0 fades out by n a frame. A request waits
// while another is pending. Returns 0.
int32_t GxoStopStream(int32_t request);
// Playing: asks for a pause; paused: resumes. Returns 0.
int32_t GxoPauseStream();
int32_t GxoGetStreamSamples();
int32_t GxoGetStreamState();
// Every frame: an ended thread is waited for and deleted, and the state goes back to none.
void GxoReapMusicThread();
// Closes the file and releases the decoder.
void GxoCloseStream();
// The state at start-up: no thread, no file, no decoder.
void GxoStreamReset();
