// The tests compare code-page conversions and locale-dependent case and order; they rely on the
// environment the test scripts pin. This says so plainly when the pin is lost.
#include <gtest/gtest.h>

#include "platform/Win.h"

TEST(Environment, AnsiCodePageAndLocaleArePinned) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale())), LANG_ENGLISH);
}
