// GridCellStore: the rows of the dark grid (CKivListCtrl) in compact form.
// A KivListCell carries two 260-byte arrays; a list of 5,000 rows of 21
// columns would hold 56 MB of them. Here a cell keeps its text (short texts
// inside the string itself), its number, its stock and an index into a
// table of the (format, colour, flags) styles the cells share, the width of
// its display text as last measured and the display text's length in bytes
// (what picks the few cells a column's width is measured from). Cells come in and go out as
// KivListCell values; nothing here is stored or sent anywhere.
//
// Not thread-safe: the grid guards it with its row lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/plugins/KivListCell.h"

namespace kiv {

class GridCellStore {
 public:
  // A display text longer than this is cut (on a character boundary) and
  // "..." added.
  static constexpr size_t kDisplayCut = 50;
  // Width not measured (or measured with another font).
  static constexpr int16_t kUnmeasured = -1;

  struct Cell {
    std::string text;    // kind 0: the text (GBK)
    uint32_t stock = 0;  // StockId
    uint32_t style = 0;  // index into the shared styles
    int32_t number = 0;  // kind 1: the integer; kind 2: the float's bits; kind 0: the text's first 4 bytes
    int16_t width = kUnmeasured;
    uint8_t kind = KivListCell::kText;
    uint8_t shown = 0;  // bytes of the display text (at most kDisplayCut + 3)
  };

  GridCellStore();

  // No rows; every row from now on has `columns` cells.
  void Reset(int columns);
  // `rows` rows of default cells replace the old ones.
  void Allocate(int rows);
  // No rows.
  void Clear() { Allocate(0); }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // Copies `cell` into (row, col) when it differs from what is stored: the
  // stock, kind, format, colour or flags, or the value by its kind (floats
  // closer than 1e-4 are the same). True when copied. In range only.
  bool Set(int row, int col, const KivListCell& cell);
  // The cell at (row, col) as a KivListCell; in range only.
  void Get(int row, int col, KivListCell* out) const;
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  // The number of a row's cell (the grid writes the row numbers so); the
  // measured width goes when the shown text changes.
  void SetNumber(int row, int col, int32_t number);
  // The cached width of the cell's display text, kept per cell.
  int16_t& Width(int row, int col) { return cells_[Index(row, col)].width; }
  // Every cached width is stale (the font changed).
  void ForgetWidths();

  // The cells of column col, among rows 0..rows-1, that decide its widest
  // display text, as a fit measures them: the widest width already measured
  // (kUnmeasured when none), and into *rows the unmeasured cells with the
  // longest display texts, about `limit` of them. Texts of one font
  // grow with their bytes (a GBK character is two bytes and about two
  // Latin ones wide), so the longest are measured: every cell of the longest
  // lengths while they number no more than limit, else an even spread over
  // the longest length's cells.
  int WidthCandidates(int col, int rows, size_t limit, std::vector<int>* candidates) const;

  // The cell's display text: its format applied to its value by kind,
  // "%d" for integers, cut after kDisplayCut bytes with "..." added.
  std::string DisplayText(int row, int col) const;
  // One row's cell of the sort column, laid out for comparing: a sort
  // reads these in a row instead of cells a row's width apart.
  struct SortKey {
    std::string_view text;  // the value read as text (a number: its 4 bytes up to a zero)
    int32_t number = 0;
    uint8_t kind = 0;
    bool dash = false;  // the value reads "--"
    char bytes[5] = {};
  };
  // Every row's key of column col, by storage index. The texts point into
  // the store and the keys: valid while neither changes.
  void SortKeys(int col, std::vector<SortKey>* keys) const;
  // A greater-than between two rows' keys, as the sort needs it: a "--"
  // cell is never greater, a number is greater than a "--" cell, text
  // compares bytewise; only a's kind decides how.
  static bool Greater(const SortKey& a, const SortKey& b);

  // Bytes held for the cells and their texts, without the styles.
  size_t CellBytes() const;

  // The display text of a value with a format, by kind, cut as above.
  static std::string FormatValue(std::string_view format, uint32_t kind, std::string_view text, int32_t number);
  // A text cut after kDisplayCut bytes with "..." added.
  static std::string CutForDisplay(std::string text);

 private:
  struct Style {
    std::string format;
    COLORREF colour;
    uint32_t flags;
    // A plain format (one bare "%s", or "%f" with at most a precision,
    // beside literal text): its conversion, its literal bytes and its
    // precision, which give a display text's length without printing it.
    // Conversion 0 for any other.
    char conversion = 0;
    uint8_t literalBytes = 0;
    uint8_t precision = 6;
    double scale = 1e6;  // 10 to the precision
  };
  size_t Index(int row, int col) const { return static_cast<size_t>(row) * static_cast<size_t>(columns_) + col; }
  uint32_t StyleOf(const KivListCell& cell);
  uint8_t ShownBytes(const Cell& cell) const;
  static void ReadPlainFormat(Style* style);

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;  // row-major, rows_ x columns_
  std::vector<Style> styles_;
  std::unordered_map<std::string, uint32_t> styleIndex_;
};

}  // namespace kiv
