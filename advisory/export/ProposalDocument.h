// A stock's advice report as a document: the investment proposal
// ("投资建议书") for a named client, a dated heading, the client line, a
// 12 x 7 table of the market, industry, fundamental, mid-term and risk
// assessments, and the closing notes, built into a CWordOffice as the
// personal report's export lays it out. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "advisory/export/ReportTexts.h"
#include "advisory/export/WordOffice.h"

namespace kiv {

// The finance comparison's rows, in the order the table shows them.
enum FinanceRow { kGrossMargin, kNetMargin, kRevenueGrowth, kProfitGrowth, kPriceEarnings, kPriceBook, kFinanceRows };

// The personal report's texts, GBK, as its window shows them.
struct ProposalTexts {
  std::string name;    // the stock's name
  std::string code;    // six digits
  std::string header;  // ProposalHeader of name and code
  std::string industryName;
  std::string indexState;  // ends in a state name (kMarketStateNames) when known
  std::string marketForecast;
  std::string marketStrategy;
  std::string industryState;  // likewise
  std::string industryForecast;
  std::string industryStrategy;
  std::string accounts;       // shareholder accounts, "%d"
  std::string averageShares;  // shares per shareholder, "%d"
  std::string changeText;     // against the previous period
  std::string concentrationText;
  // By FinanceRow: the stock's values, the industry's, the whole market's
  // ("12.35%" in the percentage rows, "12.35" for the two ratios).
  std::array<std::string, kFinanceRows> stockFinance;
  std::array<std::string, kFinanceRows> industryFinance;
  std::array<std::string, kFinanceRows> marketFinance;
  std::string stockGrade;
  std::string industryGrade;
  std::string midSignal;
  std::string midVolumePrice;
  std::string midComment;
  std::string shortRisk = kShortRiskText;
  std::string midRisk = kMidRiskText;
};

// "%s %06d " of the name and code: the header the report shows, and the
// document's title.
std::string ProposalHeader(const std::string& gbkName, int code);

// A finance row's figure (thousandths) as the table shows it: "12.35%" in
// the percentage rows, "12.35" for the two ratios. A ratio at or below 0
// does not exist (a loss-maker has no P/E, a negative book no P/B): "--".
std::string FinanceFigureText(int32_t thousandths, bool percent);

// True when the text's last kStateNameBytes, a whole character's worth,
// are one of kMarketStateNames.
bool EndsInStateName(const std::string& gbk);

// Fills the (fresh) office's document with the proposal dated `localDate`;
// its title is the header.
void BuildProposalDocument(const ProposalTexts& texts, const std::tm& localDate, CWordOffice* office);

}  // namespace kiv
