// The F10 company-information texts, cut into what the F10 windows show.
// Pure functions over GBK bytes (a text from the F10 server, the cache or
// Data/600202.txt): window-free, any thread, never throwing.
//
// A served text opens with a header block ended by the second "☆☆☆"; after
// it every section begins with its title between two "☆" (a title of 1 to 8
// bytes, so the two marks stand 3 to 10 bytes apart). The local text of the
// main dialog's F10 page is read by fixed markers instead ("☆最新提示☆" ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// Room for this many sections; titles after the last are not kept.
constexpr int kF10MaxSections = 20;

// The sections of a text: titles[i] is the caption of section i, texts[i]
// its text from its own "☆title☆" up to the next section's mark (the last to
// the end of the text). Both hold the same number of entries, at most
// kF10MaxSections.
struct F10Sections {
  std::vector<std::string> titles;
  std::vector<std::string> texts;
  int Count() const { return static_cast<int>(titles.size()); }
};

// Titles that head a part inside a section and start no section of their
// own ("初发新股", "再融资", "派现", "扩股", "分红").
bool IsF10SubHeading(std::string_view title);

// Cuts a text into its sections. A repeated title starts no new section (it
// stays in the text of the one before); a text without the two header marks
// has none. The text of the last kept section ends where the next title
// would start, so a section never shows another title's part.
F10Sections SplitSections(std::string_view text);

// The part of the main dialog's F10 text that begins with `marker`: from the
// marker up to the next "☆" after the marker's own closing one, or, when
// there is none, to the end of the text less its last 3 bytes (its closing
// line end), never cutting a character in two. False when the marker is not
// in the text.
bool ExtractMarkedSection(std::string_view text, std::string_view marker, std::string* section);

// The quote line of the F10 page's panel, from the last price and the
// previous close (x 10000): the price, the change in yuan with its arrow
// and the rate. Without a traded price (0) it shows the close and "--".
struct F10QuoteLine {
  std::string price;
  std::string change;
  std::string rate;
  int direction = 0;  // 1 up, -1 down, 0 flat or untraded
};
F10QuoteLine MakeF10QuoteLine(int32_t last, int32_t previousClose);

}  // namespace kiv
