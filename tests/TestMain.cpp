// Shared entry of every test executable: pins the locale the tests assume.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/Win.h"

int main(int argc, char** argv) {
  // Tests compare locale-dependent case and order; they expect US English with code page 1252.
  SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
