// The debug task (see qujDebug.h).
#include "game/field/qujDebug.h"

#include <cmath>

#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujLight.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujWarpDoor.h"
#include "game/field/qujWeather.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTiming.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

namespace {

// Runs a debug controller on pad port 2 that shows live game values and lets them be edited. The
// control step reads the mode, page and cursor keys; the draw step then prints the current page,
// and the light, fog, character, object and item drawers apply their own edits as they print. Both
// steps must therefore run in a frame, control first. Cursors, slots and switches live in this one
// object and are used directly as indices, so whatever writes them has to keep them in range.
// Edits go out through the other modules' setters, not by writing into their state.
qujDebugState debug;

// The page titles, by qujDebugPage (the fog page has none).
constexpr char kPageNames[QUJ_DEBUG_PAGES][33] = {"PAD MODE",   "CAMERA MODE", "LIGHT MODE", "",
                                                  "CHARA MODE", "OBJECT MODE", "ITEM MODE",  "IROIRO MODE"};
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kDebugPort = 2;

// Port 2 is the default, so the page code calls this and Held without an argument. The pad page
// and the overlay toggle pass 0 to look at the first port instead.
uint32_t Pressed(int32_t port = kDebugPort) { return qujPadState.pressed[port]; }
uint32_t Held(int32_t port = kDebugPort) { return qujPadState.held[port]; }
int32_t Bit(uint32_t word, uint32_t bit) { return (word & bit) ? 1 : 0; }

// Both strings are two characters wide, so a row does not shift sideways when the cursor reaches
// it.
const char* Marker(bool on) { return on ? "* " : "  "; }

// Rotates about the Y axis and keeps y as it is: 90 degrees turns (0, 0, 1) into (1, 0, 0). The
// length does not change, but w is dropped to 0.
K5WVector Turned(const K5WVector& v, float degrees) {
  const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 0.0f};
}

K5WVector Normalised(K5WVector v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged, which avoids a division by zero. Otherwise w is cleared
  // along with the scaling.
  if (len > 0.0f) v = {v.x / len, v.y / len, v.z / len, 0.0f};
  return v;
}

void LogVector(const char* head, const K5WVector& v) {
  GxoPrintf("%s X%7.2f\n", head, v.x);
  GxoPrintf("    Y%7.2f\n", v.y);
  GxoPrintf("    Z%7.2f\n", v.z);
}

// One of the sixteen light lines: channel (light 0 direction, light 0 colour, light 1 colour,
// ambient) and component.
const QujLightChannel& LightChannel(int32_t line) {
  const int32_t group = line / 4;
  if (group == 0) return qujLightGetState(0)->dir;
  if (group == 1) return qujLightGetState(0)->colour;
  return qujLightGetState(group - 1)->colour;
}

// Index 3 and anything above it fall through to w; SetComponent follows the same rule, so a read
// and a write with one index meet the same field.
float Component(const K5WVector& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
void SetComponent(K5WVector* v, int32_t i, float value) {
  if (i == 0)
    v->x = value;
  else if (i == 1)
    v->y = value;
  else if (i == 2)
    v->z = value;
  else
    v->w = value;
}

void AddToLight(int32_t line, float delta) {
  // Works on a copy of the current value and hands the whole vector to the setter of that channel,
  // so the three other components are sent back unchanged. The cases must stay in step with the
  // groups in LightChannel.
  K5WVector v = LightChannel(line).current;
  SetComponent(&v, line % 4, Component(v, line % 4) + delta);
  switch (line / 4) {
    case 0: qujLightSetDir0(&v, 0.0f); break;
    case 1: qujLightSetColor0(&v, 0.0f); break;
    case 2: qujLightSetColor1(&v, 0.0f); break;
    default: qujLightSetAmbient(&v, 0.0f); break;
  }
}

// The fog lines: colour r, g, b, near distance, amount at near, far distance, amount at far.
float* FogValue(QujFog* fog, int32_t line) {
  switch (line) {
    case 0: return &fog->colour[0];
    case 1: return &fog->colour[1];
    case 2: return &fog->colour[2];
    case 3: return &fog->nearDistance;
    case 4: return &fog->nearAmount;
    case 5: return &fog->farDistance;
    default: return &fog->farAmount;
  }
}

void PrintTimeBand() {
  const int32_t band = kmwemGetTimeArea();
  // Bands 1 to 3 print as noon and 4 as evening; the rest, band 0 and band 5 among them, print as
  // night.
  GxoPrintfLine(band >= 1 && band <= 3 ? "Time is Noon." : band == 4 ? "Time is Evening." : "Time is Night.");
}

void qujDebugPagePad() {
  const wemGameTime* t = kmwemGetGameTime();
  GxoPrintfLine("%4dYear%2dMonth%2dDay %02dHour%02dMinute\n", t->year, t->month, t->day, t->hour, t->minute);
  const uint32_t held = Held(0);
  // The stick position is unpacked from the same held word as the keys. There is no second stick
  // to read, so its columns are fixed zeros that keep the layout.
  GxoPrintfLine("      L3 X %3d Y %3d  R3 X %3d Y %3d", qujPadStickX(held), qujPadStickY(held), 0, 0);
  GxoPrintfLine("%s", "");
  const char* heads[3] = {"    ON U D L R SEL STT", " PRESS U D L R SEL STT", "REPEAT U D L R SEL STT"};
  const uint32_t words[3] = {held, Pressed(0), qujPadState.repeat[0]};
  for (int32_t k = 0; k < 3; k++) {
    const uint32_t w = words[k];
    // The repeat row shows real bits for the four directions, L and R, and prints 0 for the other
    // keys. L2 and R2 are constant 0 in all three rows.
    const bool repeatRow = k == 2;
    GxoPrintfLine("%s", heads[k]);
    GxoPrintfLine("       %d %d %d %d %d   %d", Bit(w, QUJ_PAD_UP), Bit(w, QUJ_PAD_DOWN), Bit(w, QUJ_PAD_LEFT),
                  Bit(w, QUJ_PAD_RIGHT), repeatRow ? 0 : Bit(w, QUJ_PAD_SELECT), repeatRow ? 0 : Bit(w, QUJ_PAD_START));
    GxoPrintfLine("       T C S C L1 L2 R1 R2");
    GxoPrintfLine("       %d %d %d %d %d  %d  %d  %d", repeatRow ? 0 : Bit(w, QUJ_PAD_TRIANGLE),
                  repeatRow ? 0 : Bit(w, QUJ_PAD_CROSS), repeatRow ? 0 : Bit(w, QUJ_PAD_SQUARE),
                  repeatRow ? 0 : Bit(w, QUJ_PAD_CIRCLE), Bit(w, QUJ_PAD_L), 0, Bit(w, QUJ_PAD_R), 0);
  }
  GxoPrintfLine("start    %d", qujPadState.repeatCount[0]);
  GxoPrintfLine("interval %d", qujPadState.repeatPhase[0]);
}

void qujDebugPageLight() {
  PrintTimeBand();
  const char* heads[4] = {"     Vec", "     Col", "  CamLight", "  AmbLight"};
  const char* letters[2][4] = {{"X", "Y", "Z", "W"}, {"R", "G", "B", "A"}};
  GxoPrintfLine("  DirLight");
  for (int32_t line = 0; line < 16; line++) {
    if (line % 4 == 0) GxoPrintfLine("%s", heads[line / 4]);
    const QujLightChannel& ch = LightChannel(line);
    const int32_t i = line % 4;
    // The first four lines are a direction and get X Y Z W; the twelve colour lines get R G B A.
    // The three numbers are the current value, the target it moves to and the step.
    GxoPrintfLine("%s     %s%5.2f -> %5.2f %5.2f", Marker(line == debug.lightCursor), letters[line < 4 ? 0 : 1][i],
                  Component(ch.current, i), Component(ch.target, i), Component(ch.step, i));
  }
  // Tests the pressed word, so one key press changes the value by 0.01 once, however long the key
  // is held. The rows above were printed before the edit and show it on the next draw.
  if (Pressed() & QUJ_PAD_RIGHT) AddToLight(debug.lightCursor, 0.01f);
  if (Pressed() & QUJ_PAD_LEFT) AddToLight(debug.lightCursor, -0.01f);
  if (Pressed() & QUJ_PAD_CIRCLE) {
    GxoPrintf("light setting ----------------\n");
    const K5WVector& d = qujLightGetState(0)->dir.current;
    const K5WVector& c = qujLightGetState(0)->colour.current;
    GxoPrintf("vec x %7.2f\nvec y %7.2f\nvec z %7.2f\nvec w %7.2f\n", d.x, d.y, d.z, d.w);
    GxoPrintf("col r %7.2f\ncol g %7.2f\ncol b %7.2f\ncol a %7.2f\n", c.x, c.y, c.z, c.w);
  }
}

void qujDebugPageFog() {
  PrintTimeBand();
  // A copy of the current fog: the rows are read from it, and an edit changes one field of it
  // before the complete set goes back through qujFogSet.
  QujFog fog = qujFogGetState()->current;
  const char* labels[7] = {"R", "G", "B", "Z", "V", "Z", "V"};
  GxoPrintfLine("  Fog");
  for (int32_t line = 0; line < 7; line++) {
    if (line == 0) GxoPrintfLine("   Col");
    if (line == 3) GxoPrintfLine("   Near ");
    if (line == 5) GxoPrintfLine("   Far Z");
    GxoPrintfLine("%s     %s%5.2f", Marker(line == debug.fogCursor), labels[line], *FogValue(&fog, line));
  }
  const bool distance = debug.fogCursor == 3 || debug.fogCursor == 5;
  float delta = 0.0f;
  if (Pressed() & QUJ_PAD_RIGHT) delta += distance ? 1.0f : 0.01f;
  if (Pressed() & QUJ_PAD_LEFT) delta -= distance ? 1.0f : 0.01f;
  if (distance && (Pressed() & QUJ_PAD_R)) delta += 10.0f;
  if (distance && (Pressed() & QUJ_PAD_L)) delta -= 10.0f;
  // Keys pressed together add up, so LEFT with RIGHT cancels to 0 and the fog is not set again.
  // RIGHT with R on a distance gives 11.
  if (delta != 0.0f) {
    *FogValue(&fog, debug.fogCursor) += delta;
    qujFogSet(&fog, 0.0f);
  }
}

// The slot keys and the moves of the character and map object pages.
template <typename Get, typename Set>
void SlotPage(int32_t* slot, int32_t count, Get get, Set set) {
  const uint32_t pressed = Pressed(), held = Held();
  // CROSS decides what the direction keys mean. Without it they change the slot and the function
  // returns; with it held they move the object in the current slot, and the slot stays put.
  if (!(held & QUJ_PAD_CROSS)) {
    if (pressed & QUJ_PAD_RIGHT) *slot = (*slot + 1) % count;
    // Adding count - 1 steps back without a negative remainder: slot 0 of 24 becomes 23 % 24 = 23.
    if (pressed & QUJ_PAD_LEFT) *slot = (*slot + count - 1) % count;
    return;
  }
  K5WVector p;
  get(*slot, &p);
  // Moves test the held word, so the position changes by one unit for each frame the key stays
  // down. Opposite keys cancel out.
  if (held & QUJ_PAD_UP) p.z += 1.0f;
  if (held & QUJ_PAD_DOWN) p.z -= 1.0f;
  if (held & QUJ_PAD_LEFT) p.x -= 1.0f;
  if (held & QUJ_PAD_RIGHT) p.x += 1.0f;
  if (held & QUJ_PAD_L) p.y += 1.0f;
  if (held & QUJ_PAD_R) p.y -= 1.0f;
  set(*slot, &p);
}

void qujDebugPageCamera() {
  GxoPrintfLine("Mode Change, To Press L.");
  GxoPrintfLine("Free Cam, To Press R.");
}

void qujDebugPageChara() {
  GxoPrintfLine("Mode Character------ %d ", debug.charaSlot);
  qujCharaDebugPrint(debug.charaSlot);
  // The count has to match the slot range of the character module, since it is the wrap limit for
  // the slot passed to its print, get and set functions.
  SlotPage(&debug.charaSlot, 24, qujCharaGetPos, qujCharaSetPos);
}

void qujDebugPageObject() {
  GxoPrintfLine("Mode Object------ %d ", debug.objectSlot);
  qujObjectDebugPrint(debug.objectSlot);
  SlotPage(&debug.objectSlot, 160, qujObjectGetPos, qujObjectSetPos);
}

void qujDebugPageItem() {
  GxoPrintfLine("Mode Item------ %d ", debug.itemSlot);
  qujItemObjectDebugPrint(debug.itemSlot);
  if (Pressed() & QUJ_PAD_RIGHT) debug.itemSlot = (debug.itemSlot + 1) % 64;
  if (Pressed() & QUJ_PAD_LEFT) debug.itemSlot = (debug.itemSlot + 63) % 64;
  if (Pressed() & QUJ_PAD_CROSS)
    qujItemObjectSetVisibleFlag(debug.itemSlot, kmtezItemObjectGetVisibleFlag(debug.itemSlot));
}

void qujDebugPageIroiro() {
  const qujFieldState* field = qujFieldGetState();
  GxoPrintfLine("Mode IroIro------");
  GxoPrintfLine("%sRain %d", Marker(debug.iroiroCursor == 0), qujIsRainOn());
  GxoPrintfLine("%sCollisionDisp %d", Marker(debug.iroiroCursor == 1), debug.collisionDisp);
  GxoPrintfLine("%sDebugDisp %d", Marker(debug.iroiroCursor == 2), debug.debugDisp);
  GxoPrintfLine("%sGridDisp %d", Marker(debug.iroiroCursor == 3), field->gridDebug);
  GxoPrintfLine("%sCollision %d", Marker(debug.iroiroCursor == 4), field->debugFlag);
  const int32_t water = qujFieldGetObject(QUJ_FIELD_OBJ_TIDE);
  // Starts at zero so that a map without water, where the handle is -1, still has a defined value
  // to print.
  K5WVector trs = {0.0f, 0.0f, 0.0f, 0.0f};
  if (water >= 0) Gxo3DGetObjTrs(water, &trs);
  if (debug.iroiroCursor == 5)
    GxoPrintfLine("* Water move %f", trs.y);
  else
    GxoPrintfLine("  Water move");
  GxoPrintfLine("%s", "");
  GxoPrintfLine("section   use / all");
  const double mib = 1048576.0;
  const GXOMEMSECTION* user = GxoGetMemSection(GXO_MEM_WORK, 0);
  const double userAll = user ? user->size / mib : 0.0;
  // The module reports free bytes, so use is found as size minus free. With 8 MiB in all and 3 MiB
  // free the row reads 5.00 / 8.00.
  GxoPrintfLine("user     %5.2f / %5.2f", userAll - GxoGetWorkFreeSize(0) / mib, userAll);
  struct Line {
    const char* format;
    int32_t section;
  };
  // Each format takes two doubles, used and total, in that order. The rows are in display order,
  // so the section number is stored with each one instead of being taken from its index.
  const Line lines[] = {{"player2  %5.2f / %5.2f", 3},  {"angel    %5.2f / %5.2f", 5},  {"map      %5.2f / %5.2f", 6},
                        {"script   %5.2f / %5.2f", 7},  {"2dalways %5.2f / %5.2f", 2},  {"2dtemp   %5.2f / %5.2f", 8},
                        {"item     %5.2f / %5.2f", 10}, {"effect   %5.2f / %5.2f", 11}, {"sound    %5.2f / %5.2f", 12},
                        {"font     %5.2f / %5.2f", 13}};
  for (const Line& l : lines) {
    const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, l.section);
    const double all = s ? s->size / mib : 0.0;
    GxoPrintfLine(l.format, all - GxoGetSectionFreeSize(l.section) / mib, all);
  }
}

// The page drawers, by qujDebugPage.
void (*const kPageDrawers[QUJ_DEBUG_PAGES])() = {qujDebugPagePad,  qujDebugPageCamera, qujDebugPageLight,
                                                 qujDebugPageFog,  qujDebugPageChara,  qujDebugPageObject,
                                                 qujDebugPageItem, qujDebugPageIroiro};

}  // namespace

const qujDebugState* qujDebugGetState() { return &debug; }

void qujDebugStartUp() {
  // Resets cursors and slots only. Debug mode, the page and the two display switches keep their
  // values.
  debug.lightCursor = 0;
  debug.fogCursor = 0;
  debug.charaSlot = 0;
  debug.objectSlot = 0;
  debug.itemSlot = 0;
  debug.iroiroCursor = 0;
}

void qujDebugTaskInit() { GxoSetDebugDisp(0); }
void qujDebugTaskFrame() {}
void qujDebugTaskExit() {}

uint8_t qujDebugIsCollisionDisp() { return debug.collisionDisp; }

void qujDebugControl() {
  const uint32_t port0 = Pressed(0);
  // Both keys must go down in the same frame. This test stands before the debug mode check, so the
  // overlay can be switched with the controller off.
  if ((port0 & QUJ_PAD_L) && (port0 & QUJ_PAD_R)) {
    debug.debugDisp ^= 1;
    GxoSetDebugDisp(debug.debugDisp);
    GxoPrintf("Debug Disp %d\n", debug.debugDisp);
    // Raised on the change to on; the change to off leaves the status flags as they are.
    if (debug.debugDisp == 1) kmStatusFlags |= KM_STATUS_DEBUG;
  }
  const uint32_t pressed = Pressed(), held = Held();
  if (pressed & QUJ_PAD_SELECT) debug.on ^= 1;
  // The toggle comes first, so SELECT takes effect in the same frame: switching off skips the rest
  // here and also the page drawing that follows.
  if (!debug.on) return;
  GxoPrintfLine("QUJ DEBUG NOW");
  // START turns the page unless L is held. The page changes before the switch below, so the new
  // page already sees this frame's keys.
  if ((pressed & QUJ_PAD_START) && !(held & QUJ_PAD_L)) debug.page = (debug.page + 1) % QUJ_DEBUG_PAGES;
  switch (debug.page) {
    case QUJ_DEBUG_PAGE_CAMERA:
      // L steps through the six camera types, 5 going back to 0, and R jumps straight to the free
      // one. The type is set before the free camera runs, which then acts on the new type at once.
      if (pressed & QUJ_PAD_L) qujCameraSetType((qujCameraGetType() + 1) % 6);
      if (pressed & QUJ_PAD_R) qujCameraSetType(QUJ_CAMERA_PLACED2);
      qujDebugFreeCamera();
      break;
    case QUJ_DEBUG_PAGE_LIGHT:
      if (pressed & QUJ_PAD_UP)
        debug.lightCursor = (debug.lightCursor + 15) % 16;
      else if (pressed & QUJ_PAD_DOWN)
        debug.lightCursor = (debug.lightCursor + 1) % 16;
      break;
    case QUJ_DEBUG_PAGE_FOG:
      if (pressed & QUJ_PAD_UP)
        debug.fogCursor = (debug.fogCursor + 6) % 7;
      else if (pressed & QUJ_PAD_DOWN)
        debug.fogCursor = (debug.fogCursor + 1) % 7;
      break;
    case QUJ_DEBUG_PAGE_IROIRO: {
      if (pressed & QUJ_PAD_UP)
        debug.iroiroCursor = (debug.iroiroCursor + 5) % 6;
      else if (pressed & QUJ_PAD_DOWN)
        debug.iroiroCursor = (debug.iroiroCursor + 1) % 6;
      if (pressed & QUJ_PAD_TRIANGLE) {
        switch (debug.iroiroCursor) {
          case 0:
            if (qujIsRainOn())
              qujRainOff();
            else
              qujRainOn();
            break;
          case 1: debug.collisionDisp ^= 1; break;
          case 2:
            debug.debugDisp ^= 1;
            GxoSetDebugDisp(debug.debugDisp);
            break;
          // The setter takes the wanted value, so the flag is read back from the field state and
          // inverted here. The collision switch below works the same way.
          case 3: qujFieldSetGridDebug(qujFieldGetState()->gridDebug ? 0 : 1); break;
          case 4: qujFieldSetCollision(qujFieldGetState()->debugFlag ? 0 : 1); break;
          default: break;
        }
      }
      const int32_t water = qujFieldGetObject(QUJ_FIELD_OBJ_TIDE);
      // The water moves only with the cursor on its line and a tide object on the map, by one unit
      // a frame. L and R together leave it where it is.
      if (debug.iroiroCursor == 5 && water >= 0 && (held & (QUJ_PAD_L | QUJ_PAD_R))) {
        K5WVector trs;
        Gxo3DGetObjTrs(water, &trs);
        if (held & QUJ_PAD_L) trs.y -= 1.0f;
        if (held & QUJ_PAD_R) trs.y += 1.0f;
        Gxo3DSetObjTrs(water, &trs);
      }
      break;
    }
    default: break;
  }
}

void qujDebugFreeCamera() {
  const qujCameraState* cam = qujCameraGetState();
  const uint32_t pressed = Pressed(), held = Held();
  // In this camera type the keys shift the target offset by 4 units a frame; TRIANGLE wins when
  // CROSS is held as well.
  if (cam->type == QUJ_CAMERA_FOLLOW0) {
    if (held & QUJ_PAD_TRIANGLE) {
      const K5WVector up = {0.0f, 4.0f, 0.0f, 0.0f};
      qujCameraAddTargetOffset(&up);
    } else if (held & QUJ_PAD_CROSS) {
      const K5WVector down = {0.0f, -4.0f, 0.0f, 0.0f};
      qujCameraAddTargetOffset(&down);
    }
  }
  // Works on copies of the camera state. They are written back in one call at the end, and only
  // for the placed type.
  K5WVector eye = cam->eye, dir = cam->dir;
  if (cam->type == QUJ_CAMERA_PLACED2) {
    // SQUARE scales turns and moves to a fortieth for fine placing: a turn of 1 degree a frame
    // becomes 0.025 degrees, and a sideways step of 8 units becomes 0.2.
    const float s = (held & QUJ_PAD_SQUARE) ? 0.025f : 1.0f;
    if (!(held & QUJ_PAD_R)) {
      if (held & QUJ_PAD_LEFT) dir = Normalised(Turned(dir, -s));
      if (held & QUJ_PAD_RIGHT) dir = Normalised(Turned(dir, s));
      // A change of y alters the length, so the direction is normalised again; the moves and the
      // look-at point below count on a length of 1.
      if (held & QUJ_PAD_UP) dir.y -= 0.04f * s, dir = Normalised(dir);
      if (held & QUJ_PAD_DOWN) dir.y += 0.04f * s, dir = Normalised(dir);
    } else {
      if (held & QUJ_PAD_LEFT) {
        // The view direction turned a quarter about Y gives the sideways axis. Only x and z are
        // applied, so the eye keeps its height even when the view is tilted.
        const K5WVector side = Turned(dir, 90.0f);
        eye.x += side.x * 8.0f * s, eye.z += side.z * 8.0f * s;
      }
      if (held & QUJ_PAD_RIGHT) {
        const K5WVector side = Turned(dir, -90.0f);
        eye.x += side.x * 8.0f * s, eye.z += side.z * 8.0f * s;
      }
      if (held & QUJ_PAD_DOWN) eye.y += 8.0f * s;
      if (held & QUJ_PAD_UP) eye.y -= 8.0f * s;
    }
    if (held & QUJ_PAD_CIRCLE)
      eye = {eye.x + dir.x * 4.0f * s, eye.y + dir.y * 4.0f * s, eye.z + dir.z * 4.0f * s, eye.w};
    if (held & QUJ_PAD_CROSS)
      eye = {eye.x - dir.x * 4.0f * s, eye.y - dir.y * 4.0f * s, eye.z - dir.z * 4.0f * s, eye.w};
    // The camera is set by a point, not a direction, so a target is laid 400 units along the view.
    const K5WVector lookAt = {eye.x + dir.x * 400.0f, eye.y + dir.y * 400.0f, eye.z + dir.z * 400.0f, 1.0f};
    qujCameraSetPosTarget(&eye, &lookAt);
  }
  if (pressed & QUJ_PAD_TRIANGLE) {
    // The state is fetched again so that the log shows the camera after this frame's moves.
    const qujCameraState* now = qujCameraGetState();
    LogVector("pos", now->eye);
    LogVector("vec", now->dir);
    LogVector("tgt", now->lookAt);
  }
}

void qujDebugDrawPage() {
  if (!debug.on) return;
  // The page number indexes both the title table and the drawer table, so a new page needs an
  // entry at the same place in each.
  GxoPrintfLine("quj Debug Mode : %s", kPageNames[debug.page]);
  kPageDrawers[debug.page]();
}
