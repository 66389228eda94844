#include "lists/grid/GridCellStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// Styles kept before a refill starts the table again (the cells that
// pointed into it are gone then).
constexpr size_t kGridStyleLimit = 4096;

// Two floats closer than this are the same value (the constant as a float).
constexpr float kGridFloatTolerance = 1e-4f;

enum class GridFormatShape { kLiteral, kText, kFloat, kUnusable };

// What a format asks for: at most one conversion, of text or of a double,
// with flags, width and precision as digits (no '*', no other argument).
GridFormatShape ShapeOfGridFormat(std::string_view format) {
  GridFormatShape shape = GridFormatShape::kLiteral;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
    // A width or precision of more than three digits would only pad what
    // the display cut throws away.
    size_t digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i, ++digits;
    if (i < format.size() && format[i] == '.') {
      ++i;
      size_t precision = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i, ++precision;
      digits = std::max(digits, precision);
    }
    if (digits > 3) return GridFormatShape::kUnusable;
    bool longModifier = false;
    if (i < format.size() && format[i] == 'l') {
      longModifier = true;
      ++i;
    }
    if (i >= format.size() || shape != GridFormatShape::kLiteral) return GridFormatShape::kUnusable;
    const char conversion = format[i];
    if (conversion == 's' && !longModifier) {
      shape = GridFormatShape::kText;
    } else if (std::strchr("fFeEgGaA", conversion)) {
      shape = GridFormatShape::kFloat;
    } else {
      return GridFormatShape::kUnusable;
    }
  }
  return shape;
}

template <class Arg>
std::string PrintfToString(const std::string& format, Arg arg) {
  char small[256];
  const int n = std::snprintf(small, sizeof small, format.c_str(), arg);  // NOLINT: shape checked
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(&out[0], out.size(), format.c_str(), arg);  // NOLINT: shape checked
  out.resize(static_cast<size_t>(n));
  return out;
}

// The value of a cell read as text: kind 0 its text, the others the four
// bytes of their number up to the first zero.
std::string_view GridValueText(const GridCellStore::Cell& cell, char (&bytes)[5]) {
  if (cell.kind == KivListCell::kText) return cell.text;
  std::memcpy(bytes, &cell.number, 4);
  bytes[4] = '\0';
  return std::string_view(bytes, std::strlen(bytes));
}

float GridFloatOf(int32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A float by a format taking one double. A small negative value that the
// format rounds to zero shows as zero, unsigned: "-0.00%" would read as a
// fall where there is none.
std::string FloatText(const std::string& fmt, double value) {
  std::string shown = PrintfToString(fmt, value);
  if (std::signbit(value) && shown == PrintfToString(fmt, -0.0)) shown = PrintfToString(fmt, 0.0);
  return shown;
}

// The bytes of an unsigned integer's decimal digits.
uint8_t DecimalDigits(uint64_t value) {
  uint8_t digits = 1;
  while (value >= 10) value /= 10, ++digits;
  return digits;
}

}  // namespace

void GridCellStore::ReadPlainFormat(Style* style) {
  const std::string& format = style->format;
  size_t literal = 0;
  char conversion = 0;
  int precision = -1;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      ++literal;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++literal;  // "%%" prints one
      ++i;
      continue;
    }
    if (conversion != 0) return;  // a second conversion: not plain
    size_t at = i + 1;
    if (at < format.size() && format[at] == '.') {
      precision = 0;
      ++at;
      while (at < format.size() && format[at] >= '0' && format[at] <= '9' && precision < 100) {
        precision = precision * 10 + (format[at] - '0');
        ++at;
      }
    }
    if (at >= format.size()) return;
    conversion = format[at];
    if (conversion == 's' ? precision >= 0 : (conversion != 'f' || precision > 20)) return;
    i = at;
  }
  if (conversion == 0 || literal > 255) return;
  style->conversion = conversion;
  style->literalBytes = static_cast<uint8_t>(literal);
  if (precision >= 0) style->precision = static_cast<uint8_t>(precision);
  style->scale = std::pow(10.0, style->precision);
}

GridCellStore::GridCellStore() { StyleOf(KivListCell()); }

void GridCellStore::Reset(int columns) {
  columns_ = columns > 0 ? columns : 0;
  rows_ = 0;
  cells_.clear();
  cells_.shrink_to_fit();
  styles_.clear();
  styleIndex_.clear();
  StyleOf(KivListCell());
}

void GridCellStore::Allocate(int rows) {
  if (styles_.size() > kGridStyleLimit) {
    styles_.clear();
    styleIndex_.clear();
    StyleOf(KivListCell());
  }
  rows_ = rows > 0 ? rows : 0;
  std::vector<Cell> fresh(static_cast<size_t>(rows_) * static_cast<size_t>(columns_));
  cells_.swap(fresh);
}

uint32_t GridCellStore::StyleOf(const KivListCell& cell) {
  Style style{std::string(cell.format, strnlen(cell.format, KivListCell::kFormatBytes)), cell.colour, cell.flags};
  std::string key = style.format;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&style.colour), sizeof style.colour);
  key.append(reinterpret_cast<const char*>(&style.flags), sizeof style.flags);
  auto found = styleIndex_.find(key);
  if (found != styleIndex_.end()) return found->second;
  ReadPlainFormat(&style);
  const uint32_t index = static_cast<uint32_t>(styles_.size());
  styles_.push_back(std::move(style));
  styleIndex_.emplace(std::move(key), index);
  return index;
}

bool GridCellStore::Set(int row, int col, const KivListCell& in) {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return false;
  Cell& cell = cells_[Index(row, col)];
  const uint8_t kind = static_cast<uint8_t>(in.kind <= KivListCell::kFloat ? in.kind : 0xFF);
  const size_t textLength = strnlen(in.value, KivListCell::kValueBytes);
  int32_t number;
  std::memcpy(&number, in.value, sizeof number);
  const uint32_t style = StyleOf(in);
  bool same = cell.stock == in.stock && cell.kind == kind && cell.style == style;
  if (same) {
    switch (kind) {
      case KivListCell::kText: same = std::string_view(in.value, textLength) == cell.text; break;
      case KivListCell::kInteger: same = number == cell.number; break;
      case KivListCell::kFloat:
        same = !(std::fabs(GridFloatOf(number) - GridFloatOf(cell.number)) > kGridFloatTolerance);
        break;
      default: same = number == cell.number; break;
    }
  }
  if (same) return false;
  cell.stock = in.stock;
  cell.kind = kind;
  cell.style = style;
  cell.number = number;
  if (kind == KivListCell::kText) {
    cell.text.assign(in.value, textLength);
  } else {
    cell.text.clear();
  }
  cell.width = kUnmeasured;
  cell.shown = ShownBytes(cell);
  return true;
}

void GridCellStore::Get(int row, int col, KivListCell* out) const {
  const Cell& cell = cells_[Index(row, col)];
  const Style& style = styles_[cell.style];
  *out = KivListCell();
  if (cell.kind == KivListCell::kText) {
    std::memcpy(out->value, cell.text.data(), cell.text.size());
  } else {
    std::memcpy(out->value, &cell.number, sizeof cell.number);
  }
  out->kind = cell.kind == 0xFF ? 0xFF : cell.kind;
  std::memcpy(out->format, style.format.data(), style.format.size());
  out->stock = cell.stock;
  out->colour = style.colour;
  out->flags = style.flags;
}

void GridCellStore::SetNumber(int row, int col, int32_t number) {
  Cell& cell = cells_[Index(row, col)];
  if (cell.number == number) return;
  cell.number = number;
  if (cell.kind != KivListCell::kText) {
    cell.width = kUnmeasured;
    cell.shown = ShownBytes(cell);
  }
}

void GridCellStore::ForgetWidths() {
  for (Cell& cell : cells_) cell.width = kUnmeasured;
}

uint8_t GridCellStore::ShownBytes(const Cell& cell) const {
  if (cell.kind == KivListCell::kInteger) {
    // "%d" whatever the format: the digits and the sign, without a string.
    uint32_t magnitude = cell.number < 0 ? 0u - static_cast<uint32_t>(cell.number) : static_cast<uint32_t>(cell.number);
    return static_cast<uint8_t>((cell.number < 0 ? 1 : 0) + DecimalDigits(magnitude));
  }
  // A plain format's length is counted: printing every cell of a big list
  // would double the fill's time.
  const Style& style = styles_[cell.style];
  size_t length = 0;
  if (cell.kind == KivListCell::kText && style.conversion == 's') {
    length = style.literalBytes + cell.text.size();
  } else if (cell.kind == KivListCell::kFloat && style.conversion == 'f') {
    const double value = static_cast<double>(GridFloatOf(cell.number));
    const double scale = style.scale;
    const double scaled = std::nearbyint(std::fabs(value) * scale);
    if (std::isfinite(scaled) && scaled < 1e15) {
      const uint64_t units = static_cast<uint64_t>(scaled);
      const uint64_t whole = static_cast<uint64_t>(std::floor(scaled / scale));
      // A small negative value that rounds to zero shows unsigned.
      length = style.literalBytes + (value < 0 && units != 0 ? 1u : 0u) + DecimalDigits(whole) +
               (style.precision > 0 ? 1u + style.precision : 0u);
    }
  }
  if (length == 0 || length > kDisplayCut) {
    length = FormatValue(style.format, cell.kind, cell.text, cell.number).size();
  }
  return static_cast<uint8_t>(std::min<size_t>(length, 255));
}

int GridCellStore::WidthCandidates(int col, int rows, size_t limit, std::vector<int>* candidates) const {
  candidates->clear();
  rows = std::min(rows, rows_);
  if (col < 0 || col >= columns_ || rows <= 0 || limit == 0) return kUnmeasured;
  int widest = kUnmeasured;
  size_t count[256] = {};
  for (int r = 0; r < rows; ++r) {
    const Cell& cell = cells_[Index(r, col)];
    if (cell.width != kUnmeasured) {
      widest = std::max<int>(widest, cell.width);
    } else {
      ++count[cell.shown];
    }
  }
  // The shortest length taken: lengths from the longest down while their
  // cells fit in the limit, the longest always.
  size_t taken = 0;
  int shortest = 256;
  for (int length = 255; length >= 0; --length) {
    if (count[length] == 0) continue;
    if (shortest != 256 && taken + count[length] > limit) break;
    taken += count[length];
    shortest = length;
  }
  if (taken == 0) return widest;
  // More than the limit only when the longest length alone is: every
  // step-th of them, first and last among them.
  const size_t step = taken > limit ? (taken + limit - 1) / limit : 1;
  size_t seen = 0;
  int last = -1;
  for (int r = 0; r < rows; ++r) {
    const Cell& cell = cells_[Index(r, col)];
    if (cell.width != kUnmeasured || cell.shown < shortest) continue;
    last = r;
    if (seen++ % step == 0) candidates->push_back(r);
  }
  if (last >= 0 && (candidates->empty() || candidates->back() != last)) candidates->push_back(last);
  return widest;
}

std::string GridCellStore::DisplayText(int row, int col) const {
  const Cell& cell = cells_[Index(row, col)];
  return FormatValue(styles_[cell.style].format, cell.kind, cell.text, cell.number);
}

std::string GridCellStore::FormatValue(std::string_view format, uint32_t kind, std::string_view text, int32_t number) {
  const std::string fmt(format);
  const GridFormatShape shape = ShapeOfGridFormat(fmt);
  std::string shown;
  switch (kind) {
    case KivListCell::kText:
      if (shape == GridFormatShape::kText) {
        shown = PrintfToString(fmt, std::string(text).c_str());
      } else if (shape == GridFormatShape::kLiteral) {
        shown = PrintfToString(fmt, 0);
      } else {
        shown = std::string(text);  // a format that cannot take a text: the text itself
      }
      break;
    case KivListCell::kInteger: shown = std::to_string(number); break;
    case KivListCell::kFloat:
      if (shape == GridFormatShape::kLiteral) {
        // Literal text only: no conversion reads the argument, so none
        // reads a double that was never passed.
        shown = PrintfToString(fmt, 0);
      } else {
        shown = FloatText(shape == GridFormatShape::kFloat ? fmt : std::string("%g"),
                          static_cast<double>(GridFloatOf(number)));
      }
      break;
    default: break;
  }
  return CutForDisplay(std::move(shown));
}

std::string GridCellStore::CutForDisplay(std::string text) {
  if (text.size() <= kDisplayCut) return text;
  text.resize(GbkPrefixLength(text, kDisplayCut));
  text += "...";
  return text;
}

void GridCellStore::SortKeys(int col, std::vector<SortKey>* keys) const {
  keys->assign(static_cast<size_t>(rows_), SortKey());
  for (int r = 0; r < rows_; ++r) {
    const Cell& cell = cells_[Index(r, col)];
    SortKey& key = (*keys)[static_cast<size_t>(r)];
    key.kind = cell.kind;
    key.number = cell.number;
    key.text = GridValueText(cell, key.bytes);
    key.dash = key.text == "--";
  }
}

bool GridCellStore::Greater(const SortKey& a, const SortKey& b) {
  if (a.dash) return false;
  switch (a.kind) {
    case KivListCell::kText: {
      const size_t n = std::min(a.text.size(), b.text.size());
      const int c = std::memcmp(a.text.data(), b.text.data(), n);
      return c > 0 || (c == 0 && a.text.size() > b.text.size());
    }
    case KivListCell::kInteger: return a.number > b.number;
    case KivListCell::kFloat: {
      if (b.dash) return true;
      // A value that is not a number ranks below every number and above
      // "--": a plain > would make it equal to every number, which is no
      // order at all and leaves it wherever the merge happens to put it.
      const float x = GridFloatOf(a.number);
      const float y = GridFloatOf(b.number);
      if (std::isnan(x)) return false;
      return std::isnan(y) || x > y;
    }
    default: return false;
  }
}

size_t GridCellStore::CellBytes() const {
  size_t bytes = cells_.capacity() * sizeof(Cell);
  for (const Cell& cell : cells_) {
    if (cell.text.capacity() > 15) bytes += cell.text.capacity() + 1;
  }
  return bytes;
}

}  // namespace kiv
