// The intraday alerts of the whole market (20000035: the monitoring page's
// alert list). Payload row 0 holds group 100010041, the newest
// kAlertReplyRows alerts of the day up to the clock over every A share
// (AllShares' sessions, so no share's whole history is kept) and the nine
// indices (kinds 16 and 17), newest first, at most kAlertsPerMinute of one
// minute: its most notable of the price (a limit, else the largest move)
// and its largest order or trade in yuan, so that the list reaches back over
// the session as a market-wide feed does; alerts of one minute by ascending
// code, then kind:
//
//   300000001  the security's StockId
//   700000005  its name (16 bytes)
//   300000037  its last price x 10000 at the clock, the quote's
//   300000074  its change against the previous close, a fraction x 10000
//              (0.0123 = 1.23 %), the scale this list reads
//   300000025  the alert's time as hhmm (931 = 09:31)
//   300000109  its kind, 0 to 17 (market/Alerts.h)
//   700000018  its text ("+2.35%", "1250手", "0"), 32 bytes
//
// Before the day's open no alert is out yet: the last session's are
// listed. The request's fields are not read.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int kAlertReplyRows = 50;
constexpr int kAlertsPerMinute = 2;

KivNetPack BuildAlertReply(const Universe& universe, AllShares& shares, PriceHistory& history, IndexLevels& indices,
                           int64_t nowUtc);

}  // namespace kiv::standin
