// The F10 windows' ids, texts, timers and their own message: the stock
// view's F10 viewer (CKiv_Wnd_F10View) and the main dialog's F10 page
// (CKivDesk_F10Wnd with its quote panel CKivDesk_F10StockInfo).
#pragma once

#include "net/StockId.h"
#include "platform/core/WinUser.h"

namespace kiv {

// ---- the viewer ----
constexpr UINT kIdcF10ViewStrip = 915;  // its two-row tab strip
constexpr UINT kIdcF10Edit = 80004;     // the text edit (the page's too)
constexpr COLORREF kF10StripSelectedText = 0xE0A000;
constexpr COLORREF kF10Frame = 0x555555;
constexpr int kF10ViewTextInset = 9;
constexpr UINT_PTR kF10ReloadTimer = 10153;  // kill and reload; nothing arms it
// The captions the strip starts with, before the first text is split.
constexpr const char* kF10ViewInitialTitles[] = {"公司概况", "财务分析", "股东研究", "股本股改",
                                                 "风险因素", "公司报道", "行业分析"};
constexpr const char* kF10NoContentText = "无内容";
constexpr const char* kF10NoDataText = "该品种无相关资料";  // market-50 instruments
// Tries of a download when no cache file exists.
constexpr int kF10UncachedTries = 2;

// ---- the main dialog's page ----
constexpr UINT kIdcF10PageStrip1 = 910;
constexpr UINT kIdcF10PageStrip2 = 911;
constexpr UINT kIdcF10PageQuote = 510;
constexpr int kF10PageQuoteHeight = 66;  // the strips start below the panel
constexpr COLORREF kF10PageEditText = 0x54FCFC;
constexpr const char* kF10PageFile = "600202.txt";  // in the data folder
constexpr StockId kF10PageStock = (1u << 24) | 600202;
constexpr const char* kF10PageMissingText = "暂无内容";
// Captions of strip 910 and 911; the marker of each is "☆" + caption + "☆".
constexpr const char* kF10PageTitles[2][8] = {
    {"最新提示", "公司概况", "财务分析", "股东研究", "股本股改", "风险因素", "公司报道", "行业分析"},
    {"公司大事", "港澳分析", "经营分析", "主力追踪", "分红控股", "高层管理", "业内点评", "关联个股"}};

// The quote panel's request timer: first at the first show, then every
// 120 s while shown.
constexpr UINT_PTR kF10QuoteTimer = 10141;
constexpr UINT kF10QuoteMs = 120000;
// wParam a heap BS5Record the panel takes over (AdoptPosted); null ignored.
constexpr UINT WM_KIV_F10_QUOTE_RECORD = 0x0487;

}  // namespace kiv
