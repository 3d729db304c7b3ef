// The co-op name labels and the start/end banner.
#include "game/coop/hobiLanNameLabel.h"

#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiString.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

// Keeps up to five floating text labels and one start or end banner, both stepped once per frame
// by the update hook. Labels live in a fixed pool: creating takes the lowest free slot, deleting
// only marks the label, and the drawing step frees it on its second pass after that. The banner
// runs through its phases in order, from idle through shown and releasing to done and back, and
// can be opened only from idle. These bits hide the label texts but stop neither the releases nor
// the banner.
constexpr uint32_t kHideBits = KM_STATUS_MENU | KM_STATUS_EVENT | KM_STATUS_MINIGAME;
constexpr const char* kBannerPath = "disc0:/PSP_GAME/USRDIR/data/window/2d/window49.gim";

enum Phase : int32_t { kIdle = 0, kShown = 1, kReleasing = 2, kDone = 3 };

// The slot entry, the label's used flag and count describe the same thing and must change
// together: creating sets all three, and the second release step in hobiDrawLANNames undoes them.
struct Names {
  hobiLanName label[HOBI_LAN_NAMES];
  int32_t slot[HOBI_LAN_NAMES];  // -1 free, 1 used
  int32_t count;
};

struct Banner {
  int32_t texture;  // -1 none
  int32_t sprite;
  int32_t kind;  // 0 start, 1 end
  int32_t seconds;
  int32_t frames;
  int32_t phase;
};

Names gNames{};
Banner gBanner{-1, -1, 0, 0, 0, kIdle};

void OpenBanner(int32_t kind, int32_t seconds) {
  // One record serves both kinds, so a request made while a banner runs is dropped, not queued.
  if (gBanner.phase != kIdle) return;
  gBanner.kind = kind;
  gBanner.seconds = seconds;
  gBanner.frames = 0;
  gBanner.texture = GxoEntry2DTexture("hobi_startend", kBannerPath, GXO_MEM_SECTION, 8);
  // The start picture is 256 wide in rows 0-80 of the texture, the end picture 176 wide in rows
  // 80-160. Centred on x = 240 they span 112-368 and 152-328.
  const float w = kind == 0 ? 256.0f : 176.0f;
  const float v0 = kind == 0 ? 0.0f : 80.0f;
  const float pos[2] = {240.0f - w / 2.0f, 96.0f}, size[2] = {w, 80.0f};
  const float uv[4] = {0.0f, v0, w, v0 + 80.0f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  gBanner.sprite = hobiNewSprite(pos, size, uv, white, gBanner.texture, -3.0f);
  if (gBanner.sprite >= 0) Gxo2DSetSpriteDisp(gBanner.sprite, 1);
  // Set even when no sprite could be made, so the banner's time still runs and callers waiting for
  // its end are served.
  gBanner.phase = kShown;
}

}  // namespace

// An id in range gives its record even when the label is free; the used field tells which.
const hobiLanName* hobiGetLANName(int32_t id) { return id >= 0 && id < HOBI_LAN_NAMES ? &gNames.label[id] : nullptr; }

void hobiLANNameLoad() {}
void hobiLANNameTerm() {}

// Only resets the records: a banner's sprite and texture are not given back here.
void hobiLANNameInit() {
  gNames = Names{};
  for (int32_t& s : gNames.slot) s = -1;
  gBanner = Banner{-1, 0, 0, 0, 0, kIdle};
}

void hobiLANNameUpdate() {
  hobiDrawLANNames();
  hobiUpdateStartEnd();
}

int32_t kmhobiCreateLANName(const char* text, float x, float y) {
  if (gNames.count >= HOBI_LAN_NAMES) return -1;
  for (int32_t id = 0; id < HOBI_LAN_NAMES; id++) {
    if (gNames.slot[id] != -1) continue;
    hobiLanName& l = gNames.label[id];
    l = hobiLanName{};
    // At most 12 bytes are copied into 13 zeroed ones, so a longer text is cut and still
    // terminated. A null text leaves an empty label.
    if (text != nullptr) std::strncpy(l.text, text, HOBI_LAN_NAME_CHARS);
    l.length = (int32_t)std::strlen(l.text);
    l.x = x;
    l.y = y;
    // Taken from the number of labels before this one, so the third gets -20 - 2 * 2 = -24.
    l.depth = -20.0f - 2.0f * (float)gNames.count;
    for (float& c : l.colour) c = 1.0f;
    l.used = 1;
    gNames.slot[id] = 1;
    gNames.count++;
    return id;
  }
  return -1;
}

int32_t kmhobiDeleteLANName(int32_t id) {
  if (id < 0 || id >= HOBI_LAN_NAMES || !gNames.label[id].used) return 0;
  // Repeating the request does not restart a release under way. The id counts as used, and gives
  // 1, until the drawing step frees it.
  if (gNames.label[id].release == 0) gNames.label[id].release = 1;
  return 1;
}

void kmhobiSetLANNamePos(int32_t id, float x, float y) {
  if (id < 0 || id >= HOBI_LAN_NAMES) return;
  gNames.label[id].x = x;
  gNames.label[id].y = y;
}

void hobiDrawLANNames() {
  for (int32_t id = 0; id < HOBI_LAN_NAMES; id++) {
    hobiLanName& l = gNames.label[id];
    if (!l.used) continue;
    // The release steps come before the test of the hide bits, so labels are freed during a menu
    // or event too. A label is no longer drawn from the request on.
    if (l.release == 1) {
      l.release = 2;
    } else if (l.release == 2) {
      l.used = 0;
      l.release = 0;
      gNames.count--;
      gNames.slot[id] = -1;
    } else if (!(kmStatusFlags & kHideBits)) {
      const hobiColor colour{l.colour[0], l.colour[1], l.colour[2], l.colour[3]};
      // Centres the text on x at 4 pixels per byte: 6 bytes start 24 pixels to the left.
      hobiDrawStringColor(&colour, l.text, l.x - (float)l.length * 4.0f, l.y + 20.0f, l.depth + 1.0f);
    }
  }
}

void kmhobiOpenLANStart(int32_t seconds) { OpenBanner(0, seconds); }
void kmhobiOpenLANEnd(int32_t seconds) { OpenBanner(1, seconds); }
// Both queries read the shared phase, so each gives 1 for a banner of either kind.
int32_t kmhobiIsLANStartOpen() { return gBanner.phase != kIdle ? 1 : 0; }
int32_t kmhobiIsLANEndOpen() { return gBanner.phase != kIdle ? 1 : 0; }

void hobiUpdateStartEnd() {
  switch (gBanner.phase) {
    case kShown:
      // 30 updates count as a second, so 3 seconds last 90 updates. With 0 seconds the banner is
      // hidden at its first update.
      if (++gBanner.frames >= gBanner.seconds * 30) {
        if (gBanner.sprite >= 0) Gxo2DSetSpriteDisp(gBanner.sprite, 0);
        gBanner.frames = 0;
        gBanner.phase = kReleasing;
      }
      break;
    case kReleasing:
      // The sprite draws from the texture, so both wait until the 2D layer reports the sprite
      // free, and the sprite goes first. Without a sprite there is nothing to wait for.
      if (gBanner.sprite < 0 || Gxo2DIsSpriteFree(gBanner.sprite)) {
        if (gBanner.sprite >= 0) Gxo2DClearSprite(gBanner.sprite);
        if (gBanner.texture >= 0) Gxo3DReleaseTexture(gBanner.texture);
        gBanner.sprite = -1;
        gBanner.texture = -1;
        gBanner.phase = kDone;
      }
      break;
    // The banner counts as open for one more update after its release, then a new one can start.
    case kDone: gBanner.phase = kIdle; break;
    default: break;
  }
}
