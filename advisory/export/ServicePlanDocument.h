// The market's advice report as a document: the service plan
// ("当前服务计划书") with its 10 x 4 table of the index's state, trends,
// outlook, strategy and service lines, built into a CWordOffice as the
// market report's export lays it out. Window-free; the texts are whatever
// the report shows when the user exports (empty before the reply came).
#pragma once

#include <string>

#include "advisory/export/WordOffice.h"

namespace kiv {

// The market report's texts, GBK.
struct ServicePlanTexts {
  std::string state;        // the index's state text
  std::string longTrend;    // "90日走多" ...
  std::string midTrend;     // "18日走多" ...
  std::string trendCross;   // "18日 > 90日" ...
  std::string volumeCross;  // "6日 > 36日" ...
  std::string volumePrice;  // "量价同步" or "量价背离"
  std::string forecast;     // the outlook
  std::string strategy;
  std::string servicePlan;
};

// Fills the (fresh) office's document with the service plan and gives it
// the title kServicePlanTitle.
void BuildServicePlanDocument(const ServicePlanTexts& texts, CWordOffice* office);

}  // namespace kiv
