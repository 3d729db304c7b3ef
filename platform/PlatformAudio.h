// The console's audio output: eight channels of 16-bit samples at 44100 Hz, each written in blocks by
// a blocking call, mixed into one stereo stream that goes to a sink: nothing (the null sink), a WAV
// file (headless runs), or the sound device of window mode (platform/PlatformWindow.h).
//
// Time is the platform clock's: a channel holds at most one block beyond the one playing, so a blocking
// write waits (on virtual time in headless runs, without sleeping) until the output has played far
// enough, which paces the sound threads as the console's hardware did.
#pragma once

#include <cstdint>
#include <string>

constexpr int kPspAudioChannelCount = 8;
constexpr int kPspAudioRate = 44100;
constexpr int kPspAudioVolumeMax = 0x8000;
constexpr int kPspAudioSampleMin = 64, kPspAudioSampleMax = 65472;  // a multiple of 64
enum : int { kPspAudioFormatStereo = 0, kPspAudioFormatMono = 0x10 };

// Reserves a channel (-1: the first free one) for blocks of sampleCount samples. Returns the channel
// or a negative error (channel in use or out of range, bad count or format).
int sceAudioChReserve(int channel, int sampleCount, int format);
int sceAudioChRelease(int channel);
int sceAudioSetChannelDataLen(int channel, int sampleCount);
int sceAudioChangeChannelVolume(int channel, int leftVolume, int rightVolume);
// Writes one block (sampleCount samples; stereo blocks interleave left and right) at the volumes
// (0 to 0x8000 = full), waiting while the channel already holds a block beyond the one playing.
// Returns the samples written or a negative error.
int sceAudioOutputBlocking(int channel, int volume, const void* buffer);
int sceAudioOutputPannedBlocking(int channel, int leftVolume, int rightVolume, const void* buffer);
// Samples of the channel not yet played.
int sceAudioGetChannelRestLen(int channel);

// The wave library over the channels, as the framework's sound code uses it: init reserves the
// channels (stereo, 1024 samples until set otherwise), exit releases them.
int sceWaveInit();
int sceWaveExit();
int sceWaveAudioSetSample(int channel, int sampleCount);
int sceWaveAudioWriteBlocking(int channel, int leftVolume, int rightVolume, const void* buffer);

// Sinks. The null sink is in force until another is chosen.
void PlatformAudioUseNullSink();
// Writes everything played to a 16-bit stereo WAV file (its sizes are filled in by PlatformAudioClose).
bool PlatformAudioUseWavSink(const std::string& path, std::string* error);
// The device sink: the device pulls the mixed stream with PlatformAudioPull, trailing the clock by
// `latencySamples`.
void PlatformAudioUseDeviceSink(int latencySamples);
// For the device: fills `frames` stereo frames (left, right interleaved) with what is due.
void PlatformAudioPull(int16_t* out, int frames);
// Plays out what is due and closes the sink (the WAV file gets its sizes). Called at process end.
void PlatformAudioClose();
// Frames of the stream handed to the sink so far (tests).
int64_t PlatformAudioFramesPlayed();
// Releases every channel and returns to the null sink (tests).
void PlatformAudioReset();
