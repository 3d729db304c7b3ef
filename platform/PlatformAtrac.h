// The music decoder. The console decoded ATRAC3plus; our disc's music files keep their ".at3" names
// but hold Ogg Vorbis streams (44100 Hz, one or two channels), decoded here with libvorbisfile behind
// the calls the framework's music streaming makes.
//
// - A decoder takes a buffer of the file's first bytes. When the buffer holds the stream's last page
//   the whole piece is there (memory source); otherwise the decoder reads on through the buffer as
//   a ring, and asks for the rest of the file piece by piece (file source): sceAtracGetStreamDataInfo
//   says where in the buffer, how many bytes (at most 128 KB) and from which file offset,
//   sceAtracAddStreamData hands them over; fewer bytes than asked mean the file has ended.
// - A frame is 2048 stereo 16-bit samples; mono streams come out on both sides.
// - Loop points: the stream's comments "LOOPSTART=n" and "LOOPEND=n" (sample numbers, the end
//   included); without them the loop is the whole piece. The loop count says how many times the
//   piece goes back from the loop end to the loop start (-1: for ever) before it plays on to its end.
//   Going back decodes the stream again from its start; a file source then asks for the file from
//   offset 0 again.
// - Remaining frames: -1 when the rest of the stream is in the buffer, else how many frames the
//   buffered bytes surely hold (0: hand more data before the next decode).
// - The end sample is the last sample number of the piece, -1 while it is not known (a file source
//   whose end is not yet in the buffer).
// - A damaged or truncated stream: the decoder is refused, or a decode call fails with an error and
//   the internal error says why.
#pragma once

#include <cstdint>

constexpr int kAtracFrameSamples = 2048;
constexpr int kAtracDecoderMax = 6;
constexpr uint32_t kAtracStreamChunkMax = 0x20000;

constexpr int kAtracErrorNoId = int(0x80630003u);           // every decoder in use
constexpr int kAtracErrorBadId = int(0x80630005u);          // no such decoder
constexpr int kAtracErrorUnknownFormat = int(0x80630006u);  // not an Ogg Vorbis stream we can play
constexpr int kAtracErrorArgument = int(0x80630007u);
constexpr int kAtracErrorDecode = int(0x80630008u);   // the stream is damaged
constexpr int kAtracErrorNoData = int(0x80630009u);   // decode called while data is missing
constexpr int kAtracErrorAddData = int(0x80630010u);  // more bytes handed over than asked for
constexpr int kAtracErrorAllData = int(0x80630011u);  // stream data asked for when all of it is in

int sceAtracSetDataAndGetID(void* buffer, uint32_t bufferSize);
int sceAtracGetSoundSample(int id, int* endSample, int* loopStart, int* loopEnd);
int sceAtracSetLoopNum(int id, int loops);
// Remaining frames that are not a count: the rest of the stream is in the buffer, and the value a
// decoder reports at the end of a piece that does not loop (this one never does).
constexpr int kAtracRemainAllData = -1;
constexpr int kAtracRemainStreamEnd = -2;
int sceAtracGetRemainFrame(int id, int* remainFrames);
// Decodes the next frame (fewer samples at the piece's end, at a loop's end, or while data is
// missing) into out (kAtracFrameSamples x 2 samples of room); finish is 1 once the piece has ended.
int sceAtracDecodeData(int id, int16_t* out, int* samples, int* finish, int* remainFrames);
int sceAtracGetStreamDataInfo(int id, uint8_t** writePointer, uint32_t* writableBytes, uint32_t* readOffset);
int sceAtracAddStreamData(int id, uint32_t bytes);
// The reason of the last failed call (a libvorbisfile code or one of ours), 0 when none.
int sceAtracGetInternalErrorInfo(int id, int* error);
int sceAtracReleaseAtracID(int id);
