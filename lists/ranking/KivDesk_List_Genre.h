// CKivDesk_List_Genre: the sectors of one classification (0 industries,
// 1 regions, 2 concepts; GenreRowCells.h), ranked with their signal,
// change, amount and inflow. It asks every ten seconds while shown and
// keeps each kind's last reply in its file in market 4's folder
// (industry.data, zone.data, concept.data), read back when the kind is
// chosen. A double-click opens the sector itself: WM_KIV_OPEN_SECTOR to the
// page, which passes it to the main dialog as a stock to open.
//
// The kind is the list's key (ListBase): a reply asked for another kind
// than the one now chosen is dropped, never shown under the new kind nor
// written to its file.
//
// Ownership: the sector page owns it. Threads: OnReply on the
// network I/O thread (and on a worker for the cached rows); the rest is
// the UI thread's.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"
#include "lists/model/ListCacheFile.h"

class CKivDesk_List_Genre final : public kiv::ListBase, public kiv::KindListWindow {
 public:
  explicit CKivDesk_List_Genre(const kiv::ListServices& services);
  ~CKivDesk_List_Genre() override;

  // The file of a kind (empty path outside 0..2).
  static kiv::ListCacheFile CacheFileOf(int kind);

  int32_t ListKind() const override { return Key(); }
  // A new kind, its cached rows, a request, the timer restarted. UI thread.
  void SetKind(int kind);

 protected:
  // The reply for the kind asked.
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t kind) const override;
  void SetUpColumns() override;
  void Request() override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
};
