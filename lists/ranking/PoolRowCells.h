// The pool list's kinds and the cells of their rows (CKivDesk_List_Pool).
// A kind is one pool: what it asks for, the columns it shows and the file
// it keeps its last reply in.
//
//   kind  pool                     source          columns 5 and 6
//   0     long pool                20000006 (100)  entry date
//   1     long pre-selection       20000026 (1)    planned buy price, entered
//   2     short pool               20000027 (100)  return since entry, entry date
//   3     short pre-selection      20000026 (3)    planned sell price, entered
//   5     opportunity pool         20000025 (0)    the stock's style
//   6, 7  hourly long/short pool   HTTP, side 1/2  entry month, day and time
//
// Plain functions and tables; any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

class CKIVDesk_ZiXuan;

namespace kiv {

constexpr int kPoolMaxColumns = 7;

struct PoolKindInfo {
  int kind;
  uint32_t dataType;  // the reply's type: the kind itself for the hourly pools
  int32_t group;      // the reply's row group
  const char* file;   // the cache file in the data folder
  int columns;        // 6 or 7
  const char* column5;
  const char* column6;  // null with 6 columns
};

// The kind's row, null for a kind that is no pool.
const PoolKindInfo* FindPoolKind(int kind);
// Whether a reply of this type belongs to the kind (the pre-selection
// reply serves kinds 1 and 3 alike).
bool PoolReplyFitsKind(uint32_t dataType, int kind);
// The captions of the kind's columns, column 0 first.
std::vector<const char*> PoolCaptions(int kind);

// The style text of the opportunity pool ("大盘股,成长型"), and whether a
// manner was added to the size.
std::string PoolStyleText(int32_t style, bool* withManner);

// The cells of row r for the kind, columns as PoolCaptions; the number of
// columns written, 0 for a kind that is no pool. Dates and times are
// Beijing's, whatever the machine's zone.
int PoolRowCells(KivNetPack& group, int r, int kind, const CKIVDesk_ZiXuan* watchList,
                 KivListCell (&out)[kPoolMaxColumns]);

}  // namespace kiv
