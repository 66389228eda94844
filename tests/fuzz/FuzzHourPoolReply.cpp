// The hourly pools' JSON reply, as the data host's route sends it: the
// first input byte picks the kind (one of the two pools or another), the
// rest is the text. A refused text leaves the caller's reply as it was; a
// taken one holds exactly "count" rows under the kind's field, every name
// ends on a whole character within 11 bytes, and the next budget lies
// within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/model/HourPoolReply.h"
#include "lists/model/RankingFields.h"
#include "platform/sys/GbkText.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = (data[0] & 3) == 0 ? 5 : (data[0] & 1) ? kiv::kHourPoolLongKind : kiv::kHourPoolShortKind;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  kiv::HourPoolReply reply;
  reply.rows = -1;
  if (!kiv::ParseHourPoolReply(text, kind, reply)) {
    Check(reply.rows == -1 && reply.payload.GetRecordCount() == 0);
    return 0;
  }
  Check(kind != 5);
  Check(reply.nextBudget >= 1 && reply.nextBudget <= kiv::kHourPoolMaxBudget);
  Check(reply.payload.GetInt32(kiv::FIELD_POOL_ENTRY_COUNT, 0) == reply.rows);
  KivNetPack rows;
  if (reply.rows == 0) return 0;
  Check(reply.payload.GetPack(rows, kind, 0));
  Check(static_cast<int>(rows.GetRecordCount()) == reply.rows);
  for (int r = 0; r < reply.rows; ++r) {
    std::string name;
    Check(rows.GetString(name, FIELD_STOCK_NAME, r));
    Check(name.size() <= 11);
    Check(kiv::GbkPrefixLength(name, name.size()) == name.size());
    Check(rows.GetInt32(FIELD_LAST_PRICE, r) >= 0);
  }
  return 0;
}
