// The rows of the alert and insider-change list (CKivDesk_List_ShortEx),
// as cells: one alert of the intraday alert reply, or one insider change.
//
// Alert (group 100010041, one row per alert):
//   300000001 StockId; 700000005 name; 300000037 last price x 10000;
//   300000074 change, a fraction x 10000 (0.0123 = 1.23 %); 300000025 time
//   as hhmm (931 = 09:31); 300000109 kind 0..17; 700000018 value text.
// A price of 0 or less shows "--" for price and change; a change of -100 %
// or less "--" for the change; a kind outside 0..17 an empty type cell.
//
// Plain functions, any thread (the watch list guards itself).
#pragma once

#include <array>
#include <cstdint>

#include "data/WorkerFetches.h"
#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

namespace kiv {

constexpr int kAlertColumns = 8;
constexpr int kHolderColumns = 13;
constexpr int kAlertKinds = 18;
constexpr COLORREF kAlertPlainColour = 0xFCFCFC;

struct AlertKindStyle {
  const char* text;  // GBK
  COLORREF colour;
};
// The kind's text and colour; null outside 0..17.
const AlertKindStyle* AlertKind(int32_t kind);

// Row r of the alert group. watchColour: the code and name's colour.
std::array<KivListCell, kAlertColumns> AlertRowCells(KivNetPack& group, int r, COLORREF watchColour);

// The stock an insider change is about: the code of its stockid text, in
// the market its market type names (1 or 2; 0 otherwise).
StockId HolderStock(const StringRecord15& record);
// Row r's cells of one insider change.
std::array<KivListCell, kHolderColumns> HolderRowCells(const StringRecord15& record, int r, COLORREF watchColour);

}  // namespace kiv
