// The advice report dialogs' templates in the terminal's table (internal to
// res/): the service plan (448) and the investment proposal (449) under the
// ids of advisory/reports/AdviceReportIds.h.
#pragma once

#include "res/SkinTable.h"

namespace kiv {
namespace res {

void AddAdviceTemplates(SkinTable* t);

}  // namespace res
}  // namespace kiv
