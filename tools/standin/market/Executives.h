// Executives: a listed company's directors, supervisors and officers, the
// people its F10 text's 高层管理 names and whose share trades the insider
// changes list. Names (GBK) are a common surname and one or two given
// characters drawn from the seed and the share; duties are fixed by
// position (the first is the chairman, then the general manager, the board
// secretary, the financial officer, directors and supervisors).
//
// Pure functions of the seed and the share; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/market/Universe.h"

namespace kiv::standin {

struct Executive {
  std::string name;  // GBK
  std::string duty;  // GBK: 董事长, 总经理, 董事会秘书, 财务总监, 董事, 监事
  int age = 0;       // years at the share's clock-free reference
};

// Six to nine people, distinct names, the chairman first.
std::vector<Executive> ExecutivesOf(uint64_t seed, const Security& share);

// The percent of the total shares its ten largest holders hold (30 to 70),
// and its controller's (the chairman, the first executive), directly and
// through the companies he controls: 0.4 to 0.8 of the ten's. F10 names
// them, and the chairman's own trades leave him holding that share.
double TopTenHoldersPercentOf(const Security& share);
double ControllerPercentOf(const Security& share);

// A person's name (GBK) from a hash word: a surname and one or two given
// characters; with a surname given, that surname (a child's name).
std::string PersonName(uint64_t h, const std::string& surname = std::string());
// The surname of a name PersonName made (its first character, GBK).
std::string SurnameOf(const std::string& name);

}  // namespace kiv::standin
