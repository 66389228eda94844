// What the quote panes are made with: the network service, the mapped
// tables they keep their stocks' records in, and the host of the market-50
// data URLs. The program (desk/program) fills it from its global objects,
// tests from their own; the room's maker hands it to every pane. The
// objects outlive every pane.
#pragma once

#include <functional>
#include <string>

#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"

class CNetService;

namespace kiv {

struct QuotePaneServices {
  CNetService* net = nullptr;
  KivMapTick* ticks = nullptr;
  KivTradeinfo* trades = nullptr;
  KivMapShortFairy* books = nullptr;
  KivMapMarket* markets = nullptr;  // the index quote block's records
  KivNefFlow* netFlows = nullptr;   // the money-flow pane's records
  // "host[:port]" of the market-50 data URLs; empty: those stocks get no data.
  // Called on the UI thread.
  std::function<std::string()> optionHost;
  // "host[:port]" of the F10 text server; empty: the F10 viewer shows its
  // cache only. Called on the UI thread.
  std::function<std::string()> f10Host;
};

}  // namespace kiv
