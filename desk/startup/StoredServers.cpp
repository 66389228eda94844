/*
 * Hands every stored server to a callback. The port is the same for each, and the host and label
 * are cut out of the fixed record fields. The store's round-robin cursor is stepped through the
 * list and left where it began.
 */
#include "desk/startup/StoredServers.h"

#include <cstring>

#include "data/Congfig.h"

namespace kiv {

namespace {

// strnlen stops at the field's end, so a field with no terminator yields all `size` bytes.
std::string RecordText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void HandOver(const ServerRecord& record, uint16_t port, const AddStoredServer& add) {
  add(RecordText(record.address, sizeof record.address), port, RecordText(record.label, sizeof record.label));
}

}  // namespace

int HandStoredServers(CCongfig& config, uint16_t port, const AddStoredServer& add) {
  const int count = config.GetServerCount();
  ServerRecord record;
  // A closed store, or one with no servers, calls `add` not even once.
  if (count < 1 || !config.GetCurrentServer(record)) return 0;
  HandOver(record, port, add);
  int handed = 1;
  if (count > 1) {
    for (int i = 1; i < count; ++i) {
      if (!config.NextServer(record)) break;
      HandOver(record, port, add);
      ++handed;
    }
    // Together with the count - 1 steps before, this makes count advances, a full turn when no
    // step failed.
    config.NextServer(record);  // back to the server we started from
  }
  return handed;
}

}  // namespace kiv
