// A reply as the terminal receives it: serialised and loaded again, so a
// decoder test reads the pack's wire form rather than the builder's rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "net/KivNetPack.h"

namespace kiv::test {

inline KivNetPack Arrived(const KivNetPack& payload) {
  std::string bytes;
  payload.GetAllPackData(bytes);
  KivNetPack loaded;
  EXPECT_TRUE(loaded.LoadFromString(bytes)) << loaded.GetErrorText();
  return loaded;
}

}  // namespace kiv::test
