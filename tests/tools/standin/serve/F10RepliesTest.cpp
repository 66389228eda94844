// The stand-in's F10 server: which paths it answers, what a text is made
// of (the header marks, the strip's titles, the sub-headings and the
// repeated title, the quarters and dividends), and the local page's text.
#include "tools/standin/serve/F10Replies.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/net/HttpTransport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

// Counts non-overlapping matches, since each search resumes past the whole match: "☆☆☆" is found
// twice in "☆☆☆☆☆☆", not four times.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Only the exact form "/market/six-digit.txt" for a security listed in that market answers 200. A
// code asked in the other market, an unlisted or five-digit code, a missing extension, a query
// suffix or a sector code each get 404.
TEST(StandinF10Test, ServesListedSecuritiesOfEachMarketAndRefusesTheRest) {
  StandinServer server(StandinOptions{});
  ASSERT_TRUE(server.Start()) << server.LastError();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.HttpPort());
  struct Case {
    const char* path;
    long status;
  };
  const Case cases[] = {
      {"/sh/600000.txt", 200}, {"/sz/000001.txt", 200}, {"/sh/000001.txt", 200},  // the Shanghai index
      {"/sz/600000.txt", 404},                                                    // a Shanghai code asked in Shenzhen
      {"/sh/699999.txt", 404}, {"/sh/60000.txt", 404},  {"/sh/600000.txt?x", 404},
      {"/sh/600000", 404},     {"/sz/880001.txt", 404},  // a sector
  };
  for (const Case& c : cases) {
    std::string body;
    const HttpTransportResult r = HttpTransportGet(base + c.path, &body);
    EXPECT_EQ(r.status, c.status) << c.path;
  }
  server.Stop();
}

TEST(StandinF10Test, ATextHasItsHeaderTitlesSubHeadingsAndARepeatedTitle) {
  StandinOptions options;
  // A fixed clock pins which quarterly reports are public, so the newest quarter looked up below
  // is the one the server served.
  options.fixedNowUtc = BeijingTime(2026, 3, 19, 14, 5, 0);
  StandinServer server(options);
  ASSERT_TRUE(server.Start()) << server.LastError();
  const Universe& universe = server.Service().GetUniverse();
  // The id carries the market in its top byte above the code, the form Find takes.
  const Security& share = *universe.Find((kMarketShanghai << 24) | 600000);
  std::string text;
  const HttpTransportResult r =
      HttpTransportGet("http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/sh/600000.txt", &text);
  ASSERT_EQ(r.status, 200);
  // The header mark opens the text, and it appears exactly twice.
  EXPECT_EQ(text.find("☆☆☆"), 0u);
  EXPECT_EQ(Occurrences(text, "☆☆☆"), 2u);
  const std::vector<std::string> titles = F10SectionTitles(universe, share);
  ASSERT_GT(titles.size(), 8u);
  const char* strip[] = {"公司概况", "财务分析", "股东研究", "股本股改", "风险因素", "公司报道", "行业分析"};
  // The first seven titles are the strip in fixed order. The rest are sub-headings, and each must
  // appear at least once wrapped in stars.
  for (size_t i = 0; i < std::size(strip); ++i) EXPECT_EQ(titles[i], strip[i]);
  for (const std::string& title : titles) EXPECT_GE(Occurrences(text, "☆" + title + "☆"), 1u) << title;
  EXPECT_EQ(Occurrences(text, "☆公司概况☆"), 2u) << "repeated inside 公司报道";
  EXPECT_EQ(Occurrences(text, "☆分红☆"), 1u);
  EXPECT_EQ(Occurrences(text, "☆派现☆"), 1u);
  const std::vector<QuarterReport> reports = server.Service().Finance().Reports(share.id, *options.fixedNowUtc);
  ASSERT_FALSE(reports.empty());
  const int32_t newest = reports.back().quarterEnd;
  char newestDate[16];
  // quarterEnd is yyyymmdd, so 20251231 becomes "2025-12-31", the form the text prints.
  std::snprintf(newestDate, sizeof newestDate, "%04d-%02d-%02d", newest / 10000, newest / 100 % 100, newest % 100);
  EXPECT_NE(text.find(newestDate), std::string::npos) << "the last quarter served as finance";

  // F10LongTextStock picks the stock whose text has the most sections, 23 of them.
  EXPECT_EQ(F10SectionTitles(universe, *universe.Find(F10LongTextStock(universe))).size(), 23u);
  server.Stop();
}

TEST(StandinF10Test, TheLocalPageTextHoldsSixteenMarkersAndAThreeByteEnd) {
  const std::string text = F10LocalPageText();
  ASSERT_EQ(F10LocalPageTitles().size(), 16u);
  for (const std::string& title : F10LocalPageTitles()) EXPECT_EQ(Occurrences(text, "☆" + title + "☆"), 1u) << title;
  // Sixteen titles wrapped in two stars each give 32, so no other star appears anywhere.
  EXPECT_EQ(Occurrences(text, "☆"), 32u) << "no mark but the markers";
  // The text must end with CR, LF and then the byte 0x1A.
  EXPECT_EQ(text.substr(text.size() - 3), "\r\n\x1A");
}

}  // namespace
}  // namespace kiv::standin
