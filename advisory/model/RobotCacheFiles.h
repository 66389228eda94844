// The robot page's two pack caches under the data folder, each the whole
// last reply (one serialised KivNetPack, nothing before it), written through
// a temporary file and a rename:
//   RobotKline.data   the last return-curve reply (20000039);
//   RobotIncome.data  the last ranking reply (20000012), so that a start
//                     shows the last income table at once.
#pragma once

#include "lists/model/ListCacheFile.h"

namespace kiv::robots {

constexpr const char* kRobotKlineFileName = "RobotKline.data";
constexpr const char* kRobotIncomeFileName = "RobotIncome.data";

inline ListCacheFile RobotKlineCache() {
  return ListCacheFile::InDataFolder(kRobotKlineFileName, ListCacheLayout::Bare());
}
inline ListCacheFile RobotIncomeCache() {
  return ListCacheFile::InDataFolder(kRobotIncomeFileName, ListCacheLayout::Bare());
}

}  // namespace kiv::robots
