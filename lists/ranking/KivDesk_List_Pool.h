// CKivDesk_List_Pool: one stock pool at a time (PoolRowCells.h lists the
// kinds). The pool page chooses the kind (SetPoolColumns, then
// ReloadPoolList); the list shows that kind's cached rows at once and
// refreshes every five seconds while shown: the TCP pools by request, the
// hourly pools by an HTTP fetch on a worker thread (FetchHourPool), whose
// row budget follows the last reply's "total".
//
// The kind is the list's key (ListBase): a reply or fetch asked for another
// kind than the one now chosen is dropped, never shown under the new kind
// nor written to its file. A reply that comes while the list is hidden
// fills its rows (shown when the list shows again) but is not written to
// the file.
//
// Ownership: the pool page owns it. Threads: TCP replies on the network
// I/O thread, the cached rows on a worker (the base's load), the hourly
// pools on the UI thread (the fetch's result), each through a fill of the
// grid, and fills take turns; the rest is the UI thread's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lists/common/ListBase.h"
#include "lists/model/ListCacheFile.h"

namespace kiv {
struct HourPoolFetch;
}

class CKivDesk_List_Pool final : public kiv::ListBase, public kiv::KindListWindow {
 public:
  explicit CKivDesk_List_Pool(const kiv::ListServices& services, int kind = 0);
  ~CKivDesk_List_Pool() override;

  // The file a kind keeps its reply in (empty path for a kind that is no
  // pool).
  static kiv::ListCacheFile CacheFileOf(const std::string& dataFolder, int kind);

  int32_t ListKind() const override { return Key(); }
  // A kind's columns; nothing for the current kind. UI thread.
  void SetPoolColumns(int kind);
  // The kind's cached rows, a refresh, the timer restarted. UI thread.
  void ReloadPoolList();
  // The hourly pools' row budget for the next fetch.
  int HourBudget() const { return hourBudget_; }
  // Whether an hourly fetch is out. UI thread.
  bool HourFetchPending() const { return hourFetchOut_ != 0; }

 protected:
  // A reply for the kind asked (a TCP reply, the cached one or a fetch's).
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t kind) const override;
  void SetUpColumns() override;
  void Request() override;

 private:
  void ShowColumns(int kind);
  void FetchHourPool();
  // The fetch's result, on the UI thread (RunOnWorker).
  void OnHourPoolFetched(std::unique_ptr<kiv::HourPoolFetch> fetch);

  int hourBudget_;            // UI thread
  int32_t hourFetchOut_ = 0;  // the hourly kind whose fetch is out, 0 none; UI thread
};
