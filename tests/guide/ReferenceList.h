// ReferenceList: the list of the reference page (ReferencePage.h), which
// docs/writing-a-window.md quotes: a data list of the lists' room in every
// respect but its folder. It lists the securities of one market segment by
// their change (the change ranking, 20000036), code, name, last price and
// change, or the first rows of the stock table the program keeps on disk.
//
//   key  strip item   its rows                                   its file
//   17   上证A股      the change ranking of the segment          ReferenceSH.data
//   33   深证A股      the change ranking of the segment          ReferenceSZ.data
//   0    本地股票表   the stored stock table, read on a worker   none
//
// It asks for a segment's ranking as the program's rise list does, through
// the request procedure RequestRiseList (requests/RequestProcedures.h), which
// reads the segment from the list (KindListWindow) and sends the request with
// the list's reply handler.
//
// The segment is the list's key (ListBase): the base binds the key asked to
// each reply's handler, and a reply, or a worker's rows, asked for another
// key than the one now chosen is dropped in the fill, neither shown nor
// written to any file. The base asks again on its timer while the list is
// shown, and shows a segment's cached rows, read on a worker, as soon as it
// is chosen.
//
// Ownership: the page makes it at its creation and its window goes with the
// page's; the services outlive it. Threads: OnReply on the network I/O
// thread (and on a worker for the cached rows), under the list's lock
// through its fill; the rest is the UI thread's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "lists/common/ListBase.h"
#include "lists/model/ListCacheFile.h"
#include "platform/sys/Thread.h"
#include "requests/RequestWindows.h"
#include "tests/guide/StoredRowsJob.h"

namespace kiv {

class ReferenceList final : public ListBase, public KindListWindow {
 public:
  enum Column { kCode, kName, kLast, kChange, kColumns };
  using Row = std::array<KivListCell, kColumns>;

  struct Segment {
    int32_t key;
    const char* caption;
    const char* file;  // in the data folder; null for none
  };
  static constexpr int32_t kShanghaiA = 17;
  static constexpr int32_t kShenzhenA = 33;
  static constexpr int32_t kStoredTable = 0;
  static constexpr int kSegments = 3;
  // In the strip's order.
  static const Segment kSegmentTable[kSegments];
  // The table's row of a key; null for a key outside it.
  static const Segment* FindSegment(int32_t key);
  // A key's cache file in the data folder (empty path for none).
  static ListCacheFile CacheFileOf(const std::string& dataFolder, int32_t key);

  // Bounds on what a reply or the stored table may list.
  static constexpr uint32_t kMaxRows = 5000;
  static constexpr int kMaxStoredRows = 50;

  explicit ReferenceList(const ListServices& services);
  ~ReferenceList() override;

  // The segment asked for from now on: its cached rows (from a worker),
  // then its rows asked. A key outside the table changes nothing. UI thread.
  void ChooseSegment(int32_t key);

  // KindListWindow, what the request procedure reads: the segment asked.
  int32_t ListKind() const override { return Key(); }

 protected:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t key) const override;
  void SetUpColumns() override;
  void Request() override;

 private:
  // Reads the stored stock table on a worker, for the key asked now; the
  // worker, null when none could start.
  CWinThreadPtr StartStoredRowsLoad();
  // The stored rows, on the UI thread.
  void OnStoredRows(std::unique_ptr<StoredRows> stored);
  Row StoredRowCells(const StockRecord& record) const;

  const std::string storedTablePath_;
};

}  // namespace kiv
