// The condition-set dialog's template in the terminal's table (internal to
// res/): template 244 under the ids of lists/ListIds.h.
#pragma once

#include "res/SkinTable.h"

namespace kiv {
namespace res {

void AddFormulaTemplate(SkinTable* t);

}  // namespace res
}  // namespace kiv
