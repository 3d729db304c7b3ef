// A default pool for the tests of the browser's shared records, with a check that each test gives
// back every block it took.
#pragma once

#include "BrowserPoolFixture.h"

namespace quj_test {

class BaseRecordsTest : public BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    usedAtStart_ = pool()->usedBytes;
  }
  void TearDown() override { EXPECT_EQ(usedAtStart_, pool()->usedBytes) << "blocks were not given back"; }

 private:
  int usedAtStart_ = 0;
};

}  // namespace quj_test
