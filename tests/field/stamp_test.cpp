// The stamp machine of the field mode, frame by frame: the cap at 99,999 points, the card that rolls
// over after 15 stamps, the timing of the turn and of each stamp, and the maps it stands on.
#include <vector>

#include "FieldFixture.h"
#include "game/field/qujPad.h"
#include "game/field/qujStamp.h"
#include "game/state/wemPlayer.h"

namespace {

class Stamp : public FieldFixture {
 protected:
  void TearDown() override {
    qujStampExit();
    qujPadState = {};
    FieldFixture::TearDown();
  }
  // The machine made on `map` with the player holding `points`.
  void Make(int32_t map, int32_t points) {
    kmwemSetPlayerMapID(map);
    ASSERT_EQ(kmwemGetPlayerMapID(), map);
    kmwemSetPlayerStamp(points);
    qujStampInit();
  }
  static const QujStampState& S() { return *qujStampGetState(); }
  // One machine frame with these buttons pressed on port 0.
  static void Frame(uint32_t pressed = 0) {
    qujPadState.pressed[0] = pressed;
    qujStampFrame();
    qujPadState.pressed[0] = 0;
  }
  struct Event {
    int frame, state, card;
  };
  // Frames until the machine waits for cross (at most 2000): every change of state or card.
  static std::vector<Event> RunToDone() {
    std::vector<Event> events;
    int state = S().state, card = S().card;
    for (int frame = 1; frame <= 2000 && S().state != 5; frame++) {
      Frame();
      if (S().state != state || S().card != card) events.push_back({frame, S().state, S().card});
      state = S().state;
      card = S().card;
    }
    return events;
  }
  // The card after every stamp.
  static std::vector<int> Cards(const std::vector<Event>& events) {
    std::vector<int> cards;
    for (size_t i = 1; i < events.size(); i++)
      if (events[i].card != events[i - 1].card) cards.push_back(events[i].card);
    return cards;
  }
};

TEST_F(Stamp, PointsNearTheCapShowOnlyWhatFitsAndAFullScoreStartsNothing) {
  Make(16, 99990);
  ASSERT_GE(S().object, 0);
  qujStampStart(20);
  EXPECT_EQ(S().running, 1);
  EXPECT_EQ(S().toGo, 9);
  EXPECT_EQ(S().card, 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  const std::vector<Event> events = RunToDone();
  EXPECT_EQ(Cards(events), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(S().card, 9);

  qujStampExit();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  Make(16, 99999);
  qujStampStart(20);
  EXPECT_EQ(S().running, 0);
  EXPECT_EQ(S().state, 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

TEST_F(Stamp, TheCardRollsOverAfterFifteenStampsWithTheTurnShownAgain) {
  Make(67, 32);
  qujStampStart(20);
  EXPECT_EQ(S().card, 2);
  const std::vector<Event> events = RunToDone();
  // the turn: state 2 on frame 1, 15 frames of turning, then state 3 and 4; a stamp every 10 frames
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 1);
  EXPECT_EQ(events[0].state, 2);
  EXPECT_EQ(events[1].frame, 16);
  EXPECT_EQ(events[1].state, 3);
  EXPECT_EQ(events[2].frame, 17);
  EXPECT_EQ(events[2].state, 4);
  EXPECT_EQ(events[3].frame, 27);
  EXPECT_EQ(events[3].card, 3);
  // 13 stamps fill the card (15: state 6), 10 frames later a fresh card and the turn again, then 7
  std::vector<int> want;
  for (int c = 3; c <= 15; c++) want.push_back(c);
  for (int c = 0; c <= 7; c++) want.push_back(c);
  const std::vector<int> cards = Cards(events);
  int full = 0, fresh = 0, secondTurn = 0, done = 0;
  for (size_t i = 0; i < events.size(); i++) {
    const Event& e = events[i];
    if (e.state == 6) full = e.frame;
    if (e.state == 1) fresh = e.frame;
    if (e.state == 2 && e.frame > 1) secondTurn = e.frame;
    if (e.state == 5) done = e.frame;
  }
  EXPECT_EQ(cards, want);
  EXPECT_EQ(full, 147);
  EXPECT_EQ(fresh, 157);
  EXPECT_EQ(secondTurn, 158);
  EXPECT_EQ(done, 244);
  EXPECT_EQ(S().card, 7);
  EXPECT_EQ(S().toGo, 0);

  // done: only cross ends it
  for (int i = 0; i < 20; i++) Frame(QUJ_PAD_CIRCLE);
  EXPECT_EQ(S().state, 5);
  EXPECT_EQ(S().running, 1);
  Frame(QUJ_PAD_CROSS);
  EXPECT_EQ(S().state, 100);
  Frame();
  EXPECT_EQ(S().state, 0);
  EXPECT_EQ(S().running, 0);
  EXPECT_EQ(S().rot.x, 0.0f);
}

TEST_F(Stamp, OnlyFiveMapsHaveTheMachine) {
  for (int32_t map : {16, 18, 27, 31, 67, 22, 17, 99}) {
    SCOPED_TRACE(map);
    Make(map, 0);
    qujStampStart(3);
    const bool expected = map == 16 || map == 18 || map == 27 || map == 31 || map == 67;
    EXPECT_EQ(S().running, expected ? 1 : 0);
    EXPECT_EQ(qujStampIsRunning(), S().running);
    qujStampExit();
  }
  Make(16, 0);
  qujStampStart(0);
  EXPECT_EQ(S().running, 0);
}

}  // namespace
