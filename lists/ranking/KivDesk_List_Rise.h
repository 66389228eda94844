// CKivDesk_List_Rise: the change ranking of one market segment, every
// security of it with its quote figures (RiseRowCells.h), sortable. It asks
// for the segment (20000036) every ten seconds while shown and keeps each
// segment's last reply in a file of its own, so that a segment fills at once
// when it is chosen.
//
//   segment  caption         file
//   17       上证A股         SHArise.data
//   19       上证债券        SHBONDrise.data
//   33       深证A股         SZArise.data
//   35       深证债券        SZBONDrise.data
//   65       创业版          CHUANGrise.data
//   67       中小企业板块    SETPRICErise.data
//   53       沪深股票        SZSHABrise.data
//
// A file leads with the word 20000037 (not the request's type); a file
// shorter than 144 bytes is left alone, one with another lead is deleted.
// The segment is the list's key (ListBase): a reply asked for another
// segment than the one now chosen is dropped, never shown over the new
// segment nor written to its file.
//
// Ownership: the rise page owns it. Threads: OnReply on the network
// I/O thread (and on a worker for the cached rows); the rest is the UI
// thread's.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"
#include "lists/model/ListCacheFile.h"

class CKivDesk_List_Rise final : public kiv::ListBase, public kiv::KindListWindow {
 public:
  static constexpr int kSegments = 7;
  struct Segment {
    int32_t code;
    const char* caption;
    const char* file;
  };
  static const Segment kSegmentTable[kSegments];
  // The table's row of a code, null for a code outside it.
  static const Segment* FindSegment(int32_t code);
  // The cache file of a segment in the data folder (a code outside the
  // table has none: empty path).
  static kiv::ListCacheFile CacheFileOf(const std::string& dataFolder, int32_t code);

  explicit CKivDesk_List_Rise(const kiv::ListServices& services);
  ~CKivDesk_List_Rise() override;

  // KindListWindow: the segment's code.
  int32_t ListKind() const override { return Key(); }
  // A new segment, then ReloadRiseList. UI thread.
  void SetSegment(int32_t code);
  // The columns again (which clears the rows and the sort), the segment's
  // cached rows, a request, the timer restarted.
  void ReloadRiseList();

 protected:
  // The reply for the segment asked.
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t code) const override;
  void SetUpColumns() override;
  void Request() override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;
};
