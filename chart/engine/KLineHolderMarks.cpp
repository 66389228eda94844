/*
 * Hangs per-bar data on a K-line series: trade marks taken from a process-wide, mutex-guarded
 * table keyed by stock, and insider shareholding-change texts built from string records.
 * BuildHolderTexts walks the bars from newest to oldest and the records (newest first) in the same
 * pass, so each record is looked at once. BuildHolderMarks walks a stock's marks in list order,
 * hangs each on the bar of its day in a KLineHolderMarks that keeps the marks and a buy/sell
 * state, and sets the low nibble of a spare word on the bar whose signal the mark confirms. All
 * date matching compares Beijing yyyymmdd values.
 */
#include "chart/engine/KLineHolderMarks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/sys/BeijingTime.h"

namespace kiv {

TradeMarkTable g_TradeMarkTable;

void KLineHolderMarks::Add(const TradeMark& mark) {
  if (mark.kind == 1) {
    // A buy moves kNone to kBuyOnly and kSellOnly to kBoth; kBuyOnly and kBoth stay. A kind other
    // than 1 or 2 leaves the state alone but is still appended below.
    state_ = state_ == kNone ? kBuyOnly : (state_ == kSellOnly ? kBoth : state_);
  } else if (mark.kind == 2) {
    state_ = state_ == kNone ? kSellOnly : (state_ == kBuyOnly ? kBoth : state_);
  }
  marks_.push_back(mark);
}

void KLineHolderMarks::Destroy() {
  marks_.clear();
  state_ = kNone;
}

// The list is replaced by a copy taken under the table's lock.
void KLineHolderMarks::FillFromTable(StockId stock, std::list<TradeMark>& out) { out = g_TradeMarkTable.Get(stock); }

void TradeMarkTable::Set(StockId stock, std::list<TradeMark> marks) {
  kiv::MutexLock lock(mutex_);
  marks_[stock] = std::move(marks);
}

void TradeMarkTable::Clear() {
  kiv::MutexLock lock(mutex_);
  marks_.clear();
}

std::list<TradeMark> TradeMarkTable::Get(StockId stock) const {
  kiv::MutexLock lock(mutex_);
  auto found = marks_.find(stock);
  // A copy is returned so the caller can use it after the lock is released; a stock that is absent
  // gives an empty list.
  return found == marks_.end() ? std::list<TradeMark>() : found->second;
}

int LocalDateOf(int64_t time) { return BeijingDateOf(time); }

namespace {

// "YYYY-MM-DD" (digits split at the two '-') as yyyymmdd; 0 when malformed.
int ParseChangeDate(const char* text) {
  if (!text) return 0;
  int year = 0, month = 0, day = 0, used = 0;
  // %n records how many characters were consumed, so any text after the day makes the date 0.
  if (std::sscanf(text, "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || text[used] != '\0') return 0;
  // Only the bounds are checked: month 1..12, day 1..31, year from 1900.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return year * 10000 + month * 100 + day;
}

// A whole signed decimal number.
bool ParseChangeCount(const char* text, long long& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // errno is cleared first so that an overflow strtoll reports (ERANGE) is not mistaken for a
  // stale value.
  errno = 0;
  out = std::strtoll(text, &end, 10);
  // At least one digit must be consumed and nothing may follow, so "12a" and "" both fail.
  return errno == 0 && end != text && *end == '\0';
}

const char* Text(const char* slot) { return slot ? slot : ""; }

}  // namespace

int BuildHolderTexts(CKLineSeries* series, const StringRecord15* records, int count) {
  // Nothing is attached, and 0 is returned, when an input is missing or the series has no bars.
  if (!series || !records || count < 1 || series->GetCount() < 1) return 0;
  int attached = 0;
  int r = 0;
  // `r` only moves forward, so the bars and the records are each walked once. A record whose date
  // falls between two bars is skipped by the while below when the next, older bar comes.
  for (int bar = series->GetCount() - 1; bar >= 0 && r < count; --bar) {
    const int barDate = LocalDateOf(series->Bar(bar).time);
    // Records of later dates have no bar here (or did not parse): skipped,
    // so that they never hide the older records behind them.
    while (r < count && ParseChangeDate(records[r].slot[4]) > barDate) ++r;
    // Every record of this bar's date is consumed. The first older date stops the loop and is left
    // for an earlier bar.
    for (; r < count; ++r) {
      const int date = ParseChangeDate(records[r].slot[4]);
      if (date == 0) continue;  // an unreadable date matches no bar
      if (date != barDate) break;
      long long shares = 0;
      // A record whose count does not parse is passed over without text.
      if (!ParseChangeCount(records[r].slot[5], shares)) continue;
      std::string text;
      // The first record on a bar opens the text with a date header; later records on the same bar
      // append lines to it.
      if (const char* old = series->HolderText(bar)) {
        text = old;
      } else {
        char head[64];
        // yyyymmdd is split back: /10000 gives the year, /100%100 the month, %100 the day.
        std::snprintf(head, sizeof(head), "%d年%d月%d日", date / 10000, date / 100 % 100, date % 100);
        text = head;
      }
      char amount[48];
      // The magnitude unsigned: the most negative count has no positive twin.
      const unsigned long long magnitude =
          shares < 0 ? 0ULL - static_cast<unsigned long long>(shares) : static_cast<unsigned long long>(shares);
      std::snprintf(amount, sizeof(amount), "%llu股", magnitude);
      text += "\n";
      text += Text(records[r].slot[11]);
      text += " ";
      text += Text(records[r].slot[10]);
      // Only a positive count reads as 增持; 0 and negatives read as 减持. For example, −1500 gives
      // "减持1500股".
      text += shares >= 1 ? ", 增持" : ", 减持";
      text += amount;
      // The series takes ownership of a NUL-terminated heap copy of the text.
      auto copy = std::make_unique<char[]>(text.size() + 1);
      std::memcpy(copy.get(), text.c_str(), text.size() + 1);
      series->SetHolderText(bar, std::move(copy));
      ++attached;
    }
  }
  return attached;
}

namespace {

// The low four bits of a bar's flags word.
int Nibble0(uint32_t flags) { return static_cast<int>(flags & 0xFu); }

// The bar whose confirmation nibble a mark on bar j sets: j itself when its
// signal is the mark's own crossing, the nearest earlier crossing when the
// bar is in the state that follows one, else the nearest later crossing.
int ConfirmedBar(const CKLineSeries& series, int j, int crossing, int following) {
  // For a buy, a bar in state 4 looks back for the nearest 1, and any other state looks forward;
  // −1 when no bar qualifies.
  const int state = Nibble0(series.Flags(j));
  if (state == crossing) return j;
  if (state == following) {
    for (int k = j - 1; k >= 0; --k) {
      if (Nibble0(series.Flags(k)) == crossing) return k;
    }
    return -1;
  }
  for (int k = j + 1; k < series.GetCount(); ++k) {
    if (Nibble0(series.Flags(k)) == crossing) return k;
  }
  return -1;
}

}  // namespace

bool BuildHolderMarks(CKLineSeries* series, StockId stock) {
  std::list<TradeMark> marks;
  KLineHolderMarks::FillFromTable(stock, marks);
  if (marks.empty() || !series) return false;
  const int n = series->GetCount();
  // Every bar's holder is dropped before the rebuild, so marks of an earlier build do not pile up.
  // This happens only when the table has marks.
  for (int i = 0; i < n; ++i) series->SetHolderMarks(i, nullptr);
  int start = 0;
  for (const TradeMark& mark : marks) {
    const int date = LocalDateOf(mark.time);
    // The search starts at the bar of the previous mark. Marks in date order therefore find their
    // bars in one forward pass, and a mark dated before that bar finds none.
    int j = start;
    while (j < n && LocalDateOf(series->Bar(j).time) != date) ++j;
    // A mark whose day has no bar is skipped, and the search start stays put.
    if (j >= n) continue;
    start = j;
    auto* holder = static_cast<KLineHolderMarks*>(series->HolderMarks(j));
    // One holder is made per bar on demand, so several marks of one day share it.
    if (!holder) {
      series->SetHolderMarks(j, std::make_unique<KLineHolderMarks>());
      holder = static_cast<KLineHolderMarks*>(series->HolderMarks(j));
    }
    holder->Add(mark);
    const bool buy = mark.kind == 1;
    // Any kind other than 1 takes the sell path here: crossing 3 and following state 2.
    const int confirmed = ConfirmedBar(*series, j, buy ? 1 : 3, buy ? 4 : 2);
    if (confirmed >= 0) {
      uint32_t& word = series->SpareWord(confirmed);
      // Only the low nibble is replaced; the upper bits of the word are kept.
      word = (word & ~0xFu) | (buy ? 1u : 3u);
    }
  }
  return true;
}

}  // namespace kiv
