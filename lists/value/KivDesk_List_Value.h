// CKivDesk_List_Value: the grid of the value page; one class, three
// instances told apart by their data type (ListKind):
//
//   20000046  the best-rated stocks ("价值优秀"), 7 columns, COMPOSITEEx.data
//   20000047  the worst-rated ("价值风险"), 7 columns, FINANANASLYSEPOOR.data
//   20000033  the finance ranking, 11 columns, FinanceDATAEX.data
//
// Every ten seconds while shown it asks for its type (RefreshValueList);
// each reply fills the rows (an equal row count overwrites the cells in
// place, another rebuilds the rows; a reply without rows keeps them) and is
// stored whole in the type's cache file behind a u32 lead word, which is
// read back at creation. A file with another lead word is ignored and kept.
//
// Score columns (20000033: 5, 6, 7, 8 and 10; the others: 6) are drawn as
// bars (ScoreBar.h) instead of numbers; a "--" there shows only the row's
// background.
//
// Ownership: the value page creates it and destroys the window before the
// object. Threads: OnReply on the network I/O thread (and on a worker for
// the cached reply), through a KivListFill; the rest on the UI thread.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"
#include "requests/RequestWindows.h"

class CKivDesk_List_Value : public kiv::ListBase, public kiv::KindListWindow {
 public:
  // Columns of both layouts.
  enum Column {
    kNumber,
    kCode,
    kName,
    kPrice,
    kChange,
    kSector = 5,     // 20000046/47
    kComposite = 6,  // 20000046/47: composite x 100, a bar
    kProfit = 5,     // 20000033 from here: four scores x 100, bars
    kSolvency = 6,
    kGrowth = 7,
    kValuation = 8,
    kRankSector = 9,
    kRankComposite = 10,  // composite x 10000, a bar
  };
  static constexpr int kShortColumns = 7;
  static constexpr int kRankingColumns = 11;

  // dataType: 20000046, 20000047 or 20000033.
  CKivDesk_List_Value(const kiv::ListServices& services, int32_t dataType);
  ~CKivDesk_List_Value() override;

  // The window (a child of parent) with the large list font.
  BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // KindListWindow: the data type asked for.
  int32_t ListKind() const override { return dataType_; }
  HWND WindowHandle() const override { return ListBase::WindowHandle(); }
  kiv::CKivBlockingSocket& BlockingSocket() override { return ListBase::BlockingSocket(); }
  // Whether the column is drawn as a score bar.
  bool IsBarColumn(int col) const;
  // The cache file's name under the data folder; null for another type.
  static const char* CacheName(int32_t dataType);

 protected:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  void SetUpColumns() override;
  void Request() override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;

 private:
  int BarHeight(CDC* dc);

  const int32_t dataType_;
  CFont barFont_;  // the small list font: the bars are as high as its "100.00"
  int barHeight_ = -1;
};
