/*
 * Throws a conversion error, catches it through its base class and checks both messages and the
 * class name.
 */
#include <gtest/gtest.h>

#include "platform/Exception.h"

TEST(Exception, KeepsMessageAndNamesItsClass) {
  try {
    throw EConvertError(L"'x' is not a valid integer value");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"'x' is not a valid integer value");
    EXPECT_STREQ(e.ClassName(), L"EConvertError");
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
}
