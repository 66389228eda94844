/*
 * Shared helpers for building the replies. They cover fixed-width GBK name fields and the bit
 * pattern of a double. They also retype chosen time fields to doubles by editing the pack's serial
 * form. The rest wrap a pack as group row 0, clip a request's first row and count to what is
 * available, and build the stock table of the three listed markets.
 */
#include "tools/standin/serve/ReplyBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/FieldIds.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/GbkText.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

bool SetFixedText(KivNetPack& pack, const std::string& text, int32_t fieldSize, int32_t id, int32_t row) {
  // A field size below 1 leaves no room even for the terminator, so nothing is set.
  if (fieldSize < 1) return false;
  std::vector<char> field(static_cast<size_t>(fieldSize), '\0');
  // Take whole characters only while they fit before the terminator.
  size_t length = 0;
  while (length < text.size()) {
    // A GBK lead byte starts a two-byte character. A character that would pass fieldSize - 1
    // bytes, or a lead byte cut off at the text's end, stops the copy. For example, in a 12-byte
    // field, ten single bytes followed by a two-byte character copy only the ten.
    const size_t width = kiv::IsGbkLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    if (length + width > static_cast<size_t>(fieldSize - 1) || length + width > text.size()) break;
    length += width;
  }
  // Only the whole characters are copied; the rest of the field stays zero, which also supplies
  // the terminator.
  text.copy(field.data(), length);
  return pack.SetText(field.data(), fieldSize, id, row);
}

// Returns the double's raw bits as an int64.
int64_t DoubleBits(double value) {
  int64_t bits = 0;
  static_assert(sizeof bits == sizeof value, "a double is 8 bytes");
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool MarkDoubleFields(KivNetPack& pack, std::initializer_list<int32_t> ids) {
  // The serial form: four u32 header words (record size, record count, field
  // count, reserved), then one 8-byte descriptor per field: word 0 the type
  // in bits 0-5 and the size above, word 1 the id.
  std::string bytes;
  // The serial form must hold at least the 16-byte header before any descriptor is read.
  if (!pack.GetAllPackData(bytes) || bytes.size() < 16) return false;
  const uint32_t fields = kiv::LoadLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + 8);
  // The bound also stops before a descriptor that would run past the bytes, whatever the header's
  // field count says.
  for (uint32_t f = 0; f < fields && 16 + 8 * (static_cast<size_t>(f) + 1) <= bytes.size(); ++f) {
    unsigned char* desc = reinterpret_cast<unsigned char*>(&bytes[16 + 8 * static_cast<size_t>(f)]);
    const int32_t id = static_cast<int32_t>(kiv::LoadLe32(desc + 4));
    const uint32_t word = kiv::LoadLe32(desc);
    // Only listed ids whose type is PACK_TYPE_TIME64 are retyped. The size bits above bit 5 are
    // kept, so the 8-byte data is reread as a double.
    if (std::find(ids.begin(), ids.end(), id) == ids.end() || (word & 0x3F) != PACK_TYPE_TIME64) continue;
    kiv::StoreLe32(desc, (word & ~0x3Fu) | PACK_TYPE_DOUBLE);
  }
  KivNetPack marked;
  // If the edited bytes fail to load, the caller's pack is left unchanged.
  if (!marked.LoadFromString(std::move(bytes))) return false;
  pack = std::move(marked);
  return true;
}

KivNetPack GroupReply(const KivNetPack& pack, int32_t group) {
  KivNetPack reply;
  reply.SetPack(pack, group, 0);
  return reply;
}

RowRange RequestedRows(const KivNetPack& request, size_t available, int32_t maxRows) {
  KivNetPack query(request);  // the getters mark a pack read
  // A negative first row is treated as 0.
  const int64_t first = std::max<int32_t>(0, query.GetInt32(FIELD_FIRST_ROW, 0));
  int64_t count = query.GetInt32(FIELD_ROW_COUNT, 0);
  // A count of zero or less, or one above maxRows, asks for maxRows.
  if (count <= 0 || count > maxRows) count = maxRows;
  RowRange range;
  // Both ends are clipped to the available rows. For example, first 30 and count 50 with 60
  // available gives [30, 60). A first row of 100 gives begin and end of 60, an empty range.
  range.begin = static_cast<size_t>(std::min<int64_t>(first, static_cast<int64_t>(available)));
  range.end = static_cast<size_t>(std::min<int64_t>(first + count, static_cast<int64_t>(available)));
  return range;
}

KivNetPack BuildStockTableReply(const Universe& universe) {
  KivNetPack table;
  int32_t row = 0;
  for (const Security& security : universe.Securities()) {
    const uint32_t market = StockMarket(security.id);
    // Only the Shanghai, Shenzhen and fourth-board markets are listed in the table.
    if (market != kMarketShanghai && market != kMarketShenzhen && market != kMarketFourthBoard) continue;
    table.SetInt32(static_cast<int32_t>(security.id), FIELD_STOCK_ID, row);
    SetFixedText(table, security.name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
    // The row advances only for written securities, so the table's rows stay dense.
    ++row;
  }
  return GroupReply(table, GROUP_STOCK_TABLE);
}

}  // namespace kiv::standin
