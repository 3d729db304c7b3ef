// The field effects on the sample disc's map 22: start tokens, the particle pool shared with the rest
// of the field, the particles' life, delay, following and fading, the catalogue's counts, the model
// effects, footprints, the foot-step effect and the item animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "field/FieldFixture.h"
#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/kmMain.h"

namespace {

// Points, velocities and scales alike get a w of 1; the checks below compare only x, y and z.
K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// Fixture that enters map 22 and empties the effect pools, so a test can compare absolute counts.
// Most tests then call bixEffectProc directly, where one call is one update; only the item throws
// run whole frames.
class EffectTest : public FieldFixture {
 protected:
  // The order matters: the map must be entered before the effects are ready and the player has a
  // position, and the pools are drained last, so that whatever the map's entry started is gone. A
  // failed ASSERT here or in Drain keeps the test body from running.
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
    ASSERT_TRUE(bixIsEffectReady());
    qujPlayerGetPos(&player);
    // the tests drive the update themselves, from an empty pool
    Drain();
  }
  // Runs the effects' update until every particle and model effect has ended.
  static void Drain() {
    // The bound of 400 lies above the 300-frame cap on a particle's life, so an effect that fails
    // to end trips the assertions below instead of hanging the run.
    for (int i = 0; i < 400 && (bixCountParticles() || bixCountModelEffects()); i++) bixEffectProc();
    // This update runs even when the pools were already empty. It renews the sixteen starts, which
    // matters after a number that spends a start without showing anything, such as 13 in the
    // catalogue loop.
    bixEffectProc();
    ASSERT_EQ(bixCountParticles(), 0);
    ASSERT_EQ(bixCountModelEffects(), 0);
  }
  // Counts the sprites taken by anyone, not just by particles, since the field and the effects
  // draw from the same table.
  static int32_t SpritesInUse() {
    int32_t n = 0;
    for (int32_t i = 0; i < kGxo3DSpriteMax; i++) n += Gxo3DGetSprite(i)->used;
    return n;
  }
  // The player's position on entry. It is not refreshed when a test moves the player, so such a
  // test has to read the position again.
  K5WVector player{};
};

// The 17th start in a frame is dropped, not queued: after the update the count is still 16, and
// the next 17 calls add 16 more, making 32. The first sixteen particles must outlive that one
// update for the sum to hold.
TEST_F(EffectTest, SixteenStartsAFrame) {
  for (int i = 0; i < 17; i++) bixPlayEffect(12, &player);  // one smoke particle each
  EXPECT_EQ(bixCountParticles(), 16);
  bixEffectProc();
  for (int i = 0; i < 17; i++) bixPlayEffect(12, &player);
  EXPECT_EQ(bixCountParticles(), 32);
}

// Numbers inside the catalogue without a recipe and numbers outside its range behave alike. The
// four calls use up 4 of the 16 starts, so of the 16 smoke effects that follow without an update
// between, only 12 appear.
TEST_F(EffectTest, NumbersWithoutARecipeTakeAStartAndShowNothing) {
  const int32_t before = SpritesInUse();
  for (int32_t n : {13, 41, 1000, -1}) bixPlayEffect(n, &player);
  EXPECT_EQ(bixCountParticles(), 0);
  EXPECT_EQ(bixCountModelEffects(), 0);
  EXPECT_EQ(SpritesInUse(), before);
  for (int i = 0; i < 16; i++) bixPlayEffect(12, &player);
  EXPECT_EQ(bixCountParticles(), 12);
}

// After the exit both ways of starting an effect, by catalogue number and directly as a model
// effect, must return without taking a slot.
TEST_F(EffectTest, NothingStartsOutsideInitAndExit) {
  bixExitEffect();
  bixPlayEffect(12, &player);
  bixStartModelEffect(BIX_MODEL_RING, &player, 10, 0, 0, 1.0f);
  EXPECT_EQ(bixCountParticles(), 0);
  EXPECT_EQ(bixCountModelEffects(), 0);
}

// The requested life of 500 is cut to 300 when it is set. The particle is still running after 299
// updates and its slot is free after the 300th.
TEST_F(EffectTest, LifeIsCappedAtThreeHundredFrames) {
  const int32_t p = bixParticleEntry();
  ASSERT_GE(p, 0);
  bixParticleSetLife(p, 10, 500);
  EXPECT_EQ(bixGetParticle(p)->life, 300);
  for (int i = 0; i < 299; i++) bixEffectProc();
  EXPECT_EQ(bixGetParticle(p)->state, BIX_PARTICLE_RUNNING);
  bixEffectProc();
  EXPECT_EQ(bixGetParticle(p)->state, BIX_PARTICLE_FREE);
}

// A delay of d shows the particle on update d, except that 0 acts like 1, because even an
// undelayed particle stays hidden until the first update. Motion begins one update after the
// showing, so x goes from 100 to 101 only then.
TEST_F(EffectTest, DelayedParticlesShowOnTheirUpdate) {
  struct Case {
    int32_t delay, shownAt;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}};
  for (const Case& c : cases) {
    const int32_t p = bixParticleEntry();
    ASSERT_GE(p, 0);
    bixParticleSetLife(p, 0, 100);
    const K5WVector start = V(100, -10, 100), vel = V(1, 0, 0);
    bixParticleSetPos(p, &start);
    bixParticleSetVel(p, &vel);
    bixParticleSetDelay(p, c.delay);
    const int32_t sprite = bixGetParticle(p)->sprite;
    EXPECT_EQ(Gxo3DGetSpriteDisp(sprite), 0);
    for (int32_t u = 1; u <= c.shownAt; u++) {
      EXPECT_EQ(Gxo3DGetSpriteDisp(sprite), 0) << c.delay << " before update " << u;
      bixEffectProc();
    }
    EXPECT_EQ(Gxo3DGetSpriteDisp(sprite), 1) << c.delay;
    // it does not move on the update that shows it
    EXPECT_FLOAT_EQ(bixGetParticle(p)->pos.x, 100.0f);
    bixEffectProc();
    EXPECT_FLOAT_EQ(bixGetParticle(p)->pos.x, 101.0f);
    // The particle still has most of its life of 100 left, so it is released by hand before the
    // next case takes an entry.
    bixParticleRelease(p);
  }
}

// Traces one particle through four updates. In the first, the velocity 2 is halved by the drag to
// 1 and the acceleration adds 1 in y, moving it from (10, -10) to (11, -9), while the scale drops
// from 3 to 2 and the life from 6 to 5.
TEST_F(EffectTest, MotionScaleAndFade) {
  const int32_t p = bixParticleEntry();
  ASSERT_GE(p, 0);
  const K5WVector at = V(10, -10, 10), vel = V(2, 0, 0), accel = V(0, 1, 0), scale = V(3, 3, 3), shrink = V(-1, -1, -1);
  const K5WColor colour{1.0f, 0.5f, 0.25f, 0.8f};
  bixParticleSetPos(p, &at);
  bixParticleSetVel(p, &vel);
  bixParticleSetAccel(p, &accel);
  bixParticleSetDrag(p, 0.5f);
  bixParticleSetColor(p, &colour);
  bixParticleSetScale(p, &scale, &shrink);
  bixParticleSetLife(p, 4, 6);
  const int32_t sprite = bixGetParticle(p)->sprite;
  bixEffectProc();  // vel (1, 1, 0): drag, then acceleration
  const bixParticle* q = bixGetParticle(p);
  EXPECT_FLOAT_EQ(q->pos.x, 11.0f);
  EXPECT_FLOAT_EQ(q->pos.y, -9.0f);
  K5WVector s{};
  K5WColor c{};
  Gxo3DGetSpriteScale(sprite, &s);
  EXPECT_FLOAT_EQ(s.x, 2.0f);
  Gxo3DGetSpriteColor(sprite, &c);
  EXPECT_FLOAT_EQ(c.a, 0.8f);  // life 5 is not below the fade of 4 yet
  bixEffectProc();
  bixEffectProc();
  // Four steps of -1 would take the scale from 3 to -1, hence the clamp. The alpha is the set 0.8
  // times life over fade, 0.8 * 2 / 4 = 0.4, and the colour channels keep their values.
  bixEffectProc();  // life 2, scale clamped at 0
  Gxo3DGetSpriteScale(sprite, &s);
  EXPECT_FLOAT_EQ(s.x, 0.0f);
  Gxo3DGetSpriteColor(sprite, &c);
  EXPECT_FLOAT_EQ(c.a, 0.8f * 2.0f / 4.0f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  // setters ignore indices outside the pool
  bixParticleSetPos(-1, &at);
  bixParticleSetPos(256, &at);
  bixParticleSetLife(9999, 1, 1);
}

// For a following particle the position is an offset from the player, and the velocity moves that
// offset. The sprite is placed at the player's current position plus the offset, here (0, -20, 0)
// advanced by 1 in x.
TEST_F(EffectTest, AFollowingParticleMovesWithThePlayer) {
  const int32_t p = bixParticleEntry();
  ASSERT_GE(p, 0);
  const K5WVector offset = V(0, -20, 0), vel = V(1, 0, 0);
  bixParticleSetFollow(p, 1);
  // Only this call's value is refused; the follow mode set by the line above stays on, as the
  // positions checked below show.
  bixParticleSetFollow(p, 2);  // ignored
  bixParticleSetPos(p, &offset);
  bixParticleSetVel(p, &vel);
  bixParticleSetLife(p, 0, 50);
  const K5WVector moved = V(player.x + 30.0f, player.y, player.z - 15.0f);
  qujPlayerSetPosNow(&moved);
  K5WVector now{};
  // The position is read back instead of reusing the requested one, so the checks compare with
  // where the player really stands.
  qujPlayerGetPos(&now);
  bixEffectProc();
  K5WVector sprite{};
  Gxo3DGetSpritePos(bixGetParticle(p)->sprite, &sprite);
  EXPECT_FLOAT_EQ(sprite.x, now.x + 1.0f);
  EXPECT_FLOAT_EQ(sprite.y, now.y - 20.0f);
  EXPECT_FLOAT_EQ(sprite.z, now.z);
}

TEST_F(EffectTest, CatalogueCounts) {
  // particles (waiting ones included) and model effects each number starts on an empty pool
  struct Case {
    int32_t particles, models;
  };
  // clang-format off
  const Case expected[kBixEffectCount] = {
      {116, 0}, {40, 0}, {10, 0}, {15, 0}, {0, 1}, {64, 0}, {16, 0}, {60, 1}, {30, 0}, {60, 1},    // 0-9
      {20, 0}, {1, 0}, {1, 0}, {0, 0}, {5, 0}, {32, 0}, {20, 0}, {16, 0}, {16, 0}, {24, 0},       // 10-19
      {15, 0}, {0, 3}, {1, 0}, {25, 0}, {20, 0}, {48, 0}, {30, 0}, {30, 0}, {8, 0}, {25, 0},      // 20-29
      {30, 0}, {1, 0}, {1, 0}, {8, 0}, {0, 12}, {21, 0}, {27, 0}, {0, 2}, {48, 0}, {8, 0},        // 30-39
      {1, 0}};                                                                                    // 40
  // clang-format on
  for (int32_t n = 0; n < kBixEffectCount; n++) {
    // Seeding by effect number makes the random draws of each effect independent of the effects
    // run before it.
    srand(static_cast<unsigned>(1000 + n));
    bixPlayEffect(n, &player);
    EXPECT_EQ(bixCountParticles(), expected[n].particles) << "effect " << n;
    EXPECT_EQ(bixCountModelEffects(), expected[n].models) << "effect " << n;
    Drain();
  }
}

// Each particle holds a sprite, so the free sprites bound the particles. By the catalogue's counts
// the five effects ask for 116 + 64 + 60 + 48 + 48 = 336 particles a frame, enough to run out. A
// refused start must leave sprites held by others untouched.
TEST_F(EffectTest, AFullPoolRefusesAndLeavesOthersSprites) {
  // a sprite the field holds elsewhere
  const int32_t other = Gxo3DEntrySprite();
  ASSERT_GE(other, 0);
  const K5WVector where = V(1, 2, 3);
  const K5WColor colour{0.1f, 0.2f, 0.3f, 0.4f};
  Gxo3DSetSpritePos(other, &where);
  Gxo3DSetSpriteColor(other, &colour);
  // Taken after the other sprite was entered, so that one already counts as used and is not
  // expected to become a particle.
  const int32_t free = kGxo3DSpriteMax - SpritesInUse();
  for (int frame = 0; frame < 5; frame++) {
    for (int32_t n : {0, 5, 7, 25, 38}) bixPlayEffect(n, &player);
    bixEffectProc();
  }
  EXPECT_EQ(bixCountParticles(), free);
  EXPECT_EQ(bixParticleEntry(), -1);
  const int32_t before = bixCountParticles();
  bixPlayEffect(12, &player);
  EXPECT_EQ(bixCountParticles(), before);
  const GXO3DSPRITE* s = Gxo3DGetSprite(other);
  EXPECT_EQ(s->used, 1);
  EXPECT_FLOAT_EQ(s->pos.x, 1.0f);
  EXPECT_FLOAT_EQ(s->colour.b, 0.3f);
  Gxo3DResetSprite(other);
}

// Effect 34 alone fills all twelve model slots, so the ring started after it is dropped without
// replacing a running one.
TEST_F(EffectTest, ModelEffectsUseTwelveSlotsAndFade) {
  const K5WVector at = V(player.x, player.y - 50.0f, player.z);
  bixPlayEffect(34, &at);
  EXPECT_EQ(bixCountModelEffects(), 12);
  bixStartModelEffect(BIX_MODEL_RING, &at, 10, 0, 0, 1.0f);  // no slot left
  EXPECT_EQ(bixCountModelEffects(), 12);
  Drain();
  // a ring of life 20 fading over 10 frames: the prepared object of its slot shows and fades out
  bixStartModelEffect(BIX_MODEL_RING, &at, 20, 10, 0, 0.5f);
  const bixModelEffect* m = bixGetModelEffect(0);
  ASSERT_TRUE(m->active);
  EXPECT_EQ(m->object, bixGetPreparedObject(2, 0));
  ASSERT_GE(m->object, 0);
  EXPECT_EQ(qujObjectIsVisible(m->object), 1);
  // the k-th update fades with the life before it counts down: 20 - k + 1 frames of the 10
  for (int i = 0; i < 15; i++) bixEffectProc();
  EXPECT_NEAR(qujObjectGetAlpha(m->object), 6.0f / 10.0f, 1e-5f);
  // These bring the total to 21 updates, past the ring's life of 20. The pointer still refers to
  // the slot, so the test can read that it is inactive and that its object is hidden.
  for (int i = 0; i < 6; i++) bixEffectProc();
  EXPECT_FALSE(m->active);
  EXPECT_EQ(qujObjectIsVisible(m->object), 0);
}

// The splash fades its model node by node: each of the ten nodes has its own timer, and all have
// run out by update 30. The effect as a whole may last longer and is only required to have ended
// after 61 updates.
TEST_F(EffectTest, SplashNodesFadeByTheirTable) {
  bixPlayEffect(4, &player);
  const bixModelEffect* m = bixGetModelEffect(0);
  ASSERT_TRUE(m->active);
  ASSERT_EQ(m->nodeFade.active, 1);
  ASSERT_EQ(m->nodeFade.count, 10);
  EXPECT_EQ(m->nodeFade.node[0].timer, 14);
  EXPECT_EQ(m->nodeFade.node[4].fade, 6);
  for (int i = 0; i < 30; i++) bixEffectProc();
  for (int32_t k = 0; k < 10; k++) EXPECT_EQ(m->nodeFade.node[k].timer, 0) << k;
  for (int i = 0; i < 31; i++) bixEffectProc();
  EXPECT_FALSE(m->active);
}

// A print starts at age 1 and gains 1 with each update; age 0 marks a free slot. After 119 updates
// it is at age 120 and still holds its shadow, and the next update frees both.
TEST_F(EffectTest, FootprintsOnlyInWinterForTwoHundredAndTwentyFrames) {
  const K5WVector foot = V(player.x, player.y, player.z + 20.0f);
  kmwemSetSeason(1);
  kmbixPutFootprint(&foot, 5.0f);
  for (int32_t i = 0; i < kBixFootprintMax; i++) EXPECT_EQ(bixGetFootprint(i)->age, 0);
  kmwemSetSeason(3);
  kmbixPutFootprint(&foot, 5.0f);
  int32_t slot = -1;
  for (int32_t i = 0; i < kBixFootprintMax; i++)
    if (bixGetFootprint(i)->age) slot = i;
  ASSERT_GE(slot, 0);
  const int32_t shadow = bixGetFootprint(slot)->shadow;
  EXPECT_FLOAT_EQ(Gxo3DGetShadow(shadow)->colour.a, 0.6f);
  for (int i = 0; i < 110; i++) bixEffectProc();
  // At age 111 the alpha is 9 * 0.04 + 0.2 = 0.56. The same formula gives the starting 0.6 at age
  // 110, so this is the first step of the fade.
  EXPECT_FLOAT_EQ(Gxo3DGetShadow(shadow)->colour.a, (120 - 111) * 0.04f + 0.2f);
  for (int i = 0; i < 9; i++) bixEffectProc();
  EXPECT_EQ(bixGetFootprint(slot)->age, 120);
  EXPECT_EQ(Gxo3DGetShadow(shadow)->used, 1);
  bixEffectProc();
  EXPECT_EQ(bixGetFootprint(slot)->age, 0);
  EXPECT_EQ(Gxo3DGetShadow(shadow)->used, 0);
}

// Each print needs a shadow from the table the field also uses, so the prints are limited by the
// free shadows or by the footprint slots, whichever is fewer. A shadow already in use must not be
// taken over, which its unchanged alpha checks.
TEST_F(EffectTest, FootprintsShareTheShadows) {
  kmwemSetSeason(3);
  const K5WVector foot = V(player.x, player.y, player.z);
  int32_t freeShadows = 0;
  for (int32_t i = 0; i < kGxo3DShadowMax; i++) freeShadows += Gxo3DGetShadow(i)->used == 0;
  int32_t heldColourSlot = -1;
  for (int32_t i = 0; i < kGxo3DShadowMax && heldColourSlot < 0; i++)
    if (Gxo3DGetShadow(i)->used) heldColourSlot = i;
  const K5WColor held = heldColourSlot >= 0 ? Gxo3DGetShadow(heldColourSlot)->colour : K5WColor{};
  for (int i = 0; i < 40; i++) kmbixPutFootprint(&foot, 5.0f);
  int32_t prints = 0;
  for (int32_t i = 0; i < kBixFootprintMax; i++) prints += bixGetFootprint(i)->age != 0;
  EXPECT_EQ(prints, freeShadows < kBixFootprintMax ? freeShadows : kBixFootprintMax);
  if (heldColourSlot >= 0) {
    EXPECT_FLOAT_EQ(Gxo3DGetShadow(heldColourSlot)->colour.a, held.a);
  }
  bixClearFootprint();
  kmwemSetSeason(1);
}

// The pop waits while a dialog is open, then clears the event flag and flies. The flag is set here
// first so that its clearing can be seen. At the end the object is hidden and left at x = -100.
TEST_F(EffectTest, ItemPopFliesThirtyFourFramesAfterTheDialog) {
  const qujObjectID object = qujObjectCreate(qujGetModelInfo(456), GXO_MEM_SECTION, 6);
  ASSERT_GE(object, 0);
  kmStatusFlags |= KM_STATUS_EVENT;
  bixStartItemPop(object);
  EXPECT_EQ(bixGetItemPop()->state, BIX_POP_WAITING);
  EXPECT_EQ(qujObjectIsVisible(object), 1);
  bixEffectProc();  // no dialog is open: the wait ends
  EXPECT_EQ(bixGetItemPop()->state, BIX_POP_FLYING);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  int frames = 0;
  // The update that ended the wait is not counted; the bound of 100 stops a flight that does not
  // end.
  while (bixGetItemPop()->state == BIX_POP_FLYING && frames < 100) {
    bixEffectProc();
    frames++;
  }
  EXPECT_EQ(frames, 34);
  EXPECT_EQ(qujObjectIsVisible(object), 0);
  K5WVector at{};
  qujObjectGetPos(object, &at);
  EXPECT_FLOAT_EQ(at.x, -100.0f);
}

// Runs frames (the player's motion plays in them) until the throw leaves its state, at most 600; the
// frames run.
int RunThrowWhile(int32_t state) {
  int n = 0;
  // A result of 600 means the state did not end in time, which callers detect by expecting fewer.
  while (bixGetItemThrow()->state == state && n < 600) {
    kmFrameLoopOnce();
    n++;
  }
  return n;
}

// Follows the throw through its states in order: taking out, swinging, flying, done. It ends with
// the item hidden.
TEST_F(EffectTest, ItemThrowTakesOutSwingsTwelveFramesAndFlies) {
  const int32_t item = qujItemObjectCreate(qujGetModelInfo(438));
  ASSERT_GE(item, 0);
  K5WVector hold{};
  qujPlayerGetHoldPos(&hold);
  const K5WVector target = V(hold.x + 60.0f, hold.y, hold.z);
  kmStatusFlags |= KM_STATUS_EVENT;  // as the event that throws holds the player
  bixStartItemThrow(item, &target);
  EXPECT_EQ(bixIsItemThrowDone(), 0);
  EXPECT_LT(RunThrowWhile(BIX_THROW_TAKING_OUT), 600);
  ASSERT_EQ(bixGetItemThrow()->state, BIX_THROW_SWINGING);
  EXPECT_EQ(RunThrowWhile(BIX_THROW_SWINGING), 12);
  ASSERT_EQ(bixGetItemThrow()->state, BIX_THROW_FLYING);
  const float distance = bixGetItemThrow()->distance;
  // The distance is measured from the hand when the item leaves it, and the swing moves the hand a
  // little from where the target was set, hence the tolerance.
  EXPECT_NEAR(distance, 60.0f, 2.0f);
  // The item covers 3 units a frame and a partial last step takes a whole frame: a distance of 60
  // gives 20 frames, 60.5 gives 21.
  EXPECT_EQ(RunThrowWhile(BIX_THROW_FLYING), static_cast<int>(std::ceil(distance / 3.0f)));
  EXPECT_EQ(bixIsItemThrowDone(), 1);
  EXPECT_EQ(kmtezItemObjectGetVisibleFlag(item), 0);
}

TEST_F(EffectTest, ItemThrowStraightDownEndsWithoutFlying) {
  // a target right under the hand is no distance to fly: the throw ends as the swing does
  const int32_t item = qujItemObjectCreate(qujGetModelInfo(438));
  ASSERT_GE(item, 0);
  K5WVector hold{};
  qujPlayerGetHoldPos(&hold);
  kmStatusFlags |= KM_STATUS_EVENT;
  bixStartItemThrowEx(item, &hold, 0.03f, 3.0f);
  RunThrowWhile(BIX_THROW_TAKING_OUT);
  // the swing keeps the item in the hand, so the target stays under it
  RunThrowWhile(BIX_THROW_SWINGING);
  EXPECT_EQ(bixIsItemThrowDone(), 1);
  K5WVector at{};
  qujItemObjectGetPos(item, &at);
  // Dividing by a zero distance to find a direction would put NaN or infinity into the item's
  // position, and it would show here.
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
}

}  // namespace
