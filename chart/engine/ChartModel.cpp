#include "chart/engine/ChartModel.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "chart/engine/ChartBarDecoders.h"
#include "chart/engine/ChartBarDelivery.h"
#include "chart/engine/ChartIds.h"
#include "chart/engine/ChartSignals.h"
#include "chart/engine/KLineHolderMarks.h"
#include "chart/engine/KLineViewState.h"
#include "data/CachePath.h"
#include "data/KLineCacheFile.h"
#include "data/WorkerFetches.h"
#include "net/BindAlive.h"
#include "net/FieldIds.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObjects.h"
#include "requests/RequestProcedures.h"

namespace kiv {

bool g_bFirstKLineLoad = true;

namespace {

// An ex-rights cache file is one small serialised pack; anything larger is
// not one of ours.
constexpr size_t kMaxExRightsFileBytes = 1 << 20;

// A cache file keeps at least the largest reply the chart asks for.
static_assert(kKLineCacheKeptBars >= kMaxBarCount, "a cache keeps what a full reply brings");

struct IndexCache {
  uint32_t code;
  uint32_t market;
};
constexpr IndexCache kFirstLoadIndices[] = {
    {1, kMarketShanghai},      {300, kMarketShanghai},    {399001, kMarketShenzhen},
    {399005, kMarketShenzhen}, {399006, kMarketShenzhen},
};

// Data/<sh|sz|sb|sdy>/Cq (GBK); empty for a market without a folder.
std::string ExRightsFolder(uint32_t market) {
  const char* folder = MarketFolderName(market);
  if (!folder) return std::string();
  // Made by the file writer with the first file written there.
  return GetDataFolder() + "/" + folder + "/Cq";
}

std::string ExRightsFile(StockId stock) {
  const std::string folder = ExRightsFolder(StockMarket(stock));
  if (folder.empty()) return std::string();
  char name[16];
  std::snprintf(name, sizeof(name), "/%06u.cq", StockCode(stock));
  return folder + name;
}

StockId PackStock(const KivNetPack& pack) {
  KivNetPack copy(pack);  // getters make a pack read-only; the kept one stays as it is
  return static_cast<StockId>(copy.GetInt32(FIELD_STOCK_ID, 0));
}

}  // namespace

bool IsDerivedSeriesPeriod(DataType type) {
  return type == kDataTypeMin5 || type == kDataTypeMin15 || type == kDataTypeMin30;
}

bool IsIndexStock(StockId id) {
  const uint32_t market = StockMarket(id), code = StockCode(id);
  return (market == kMarketShanghai && code < 999) || (market == kMarketShenzhen && code > 399000) ||
         market == kMarketFourthBoard;
}

ChartModel::ChartModel(ChartModelHost& host, ChartServices services)
    : host_(host), services_(services), loaders_(std::make_shared<ChartHttpLoaders>(services.hosts, services.stocks)) {}

ChartModel::~ChartModel() {
  // Callbacks bound to the model stop before anything they touch goes.
  life_.Revoke();
  SaveAndReleaseSeries();
}

// ---------------------------------------------------------------- requests

BarRequestState ChartModel::BarState() const {
  BarRequestState state;
  state.requestMode = m_bReplaceSeries;
  state.period = m_DataType;
  if (m_pSeries && m_pSeries->GetCount() > 0) {
    state.barCount = m_pSeries->GetCount();
    state.lastBarTime = m_pSeries->Bar(m_pSeries->GetCount() - 1).time;
  }
  return state;
}

PacketHandler ChartModel::BarHandler() {
  return BindAlive(life_.Ref(), this, &ChartModel::OnBarReply, host_.ChartHwnd());
}

PacketHandler ChartModel::ReplyHandler() { return BindAlive(life_.Ref(), this, &ChartModel::OnPacket); }

bool ChartModel::OnBarReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, HWND chart) {
  return PostBarReply(reply, type, chart, services_.stocks);
}

bool ChartModel::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra) {
  // I/O thread: the host is the UI thread's; only the copied handle is read.
  const HWND chart = chartHwnd_.load();
  if (IsBarDataType(type)) return OnBarReply(reply, type, extra, chart);
  if (type != DT_KLINE_INFO) return true;
  auto pack = std::make_unique<KivNetPack>();
  if (!reply.GetPack(*pack, GROUP_EXRIGHTS_REPLY, 0)) return false;
  {
    ScopedSpinWriteLock hold(&m_SeriesLock);
    pendingExRights_ = std::move(pack);
  }
  PostMessage(chart, WM_KIV_EXRIGHTS_READY, 0, 0);
  return true;
}

void ChartModel::StartBarRequest() {
  if (services_.net) StartKLineRequest(this, *services_.net);
}

// ---------------------------------------------------------------- SetStock

void ChartModel::DeleteFirstLoadIndexCaches() {
  for (const IndexCache& index : kFirstLoadIndices) {
    StockId id = MakeStockId(index.code, index.market);
    const std::string path = CachePathOf(&id, m_DataType);
    // In its turn with the writes of the file, off this thread.
    if (!path.empty()) FileWriter::Shared().Remove(NativePath(path));
  }
}

void ChartModel::SetStock(StockId* id, DataType period) {
  if (!id) return;
  if (g_bFirstKLineLoad) {
    DeleteFirstLoadIndexCaches();
    g_bFirstKLineLoad = false;
  }
  chartHwnd_ = host_.ChartHwnd();
  host_.KillChartTimer(kPollTimerId);
  ScopedSpinWriteLock hold(&m_SeriesLock);
  // What the shown series gained since its last save is kept as it goes.
  SaveAndReleaseSeries();

  if (StockMarket(*id) == kMarketNone) {
    const int32_t cls = ClassifyCode(static_cast<int32_t>(StockCode(*id)));
    *id = MakeStockId(StockCode(*id), cls == 0 || cls == 1 ? kMarketShanghai : kMarketShenzhen);
  }
  m_StockId = *id;
  if (IsIndexStock(m_StockId)) {
    m_DisplayOptions &= static_cast<uint8_t>(~(kShortMarksBit | kExRightsBit));
  } else {
    m_DisplayOptions &= static_cast<uint8_t>(~kIndexMarksBit);
  }
  if (period != 0) m_DataType = period;

  m_bRequestPending = 0;
  host_.SendToParent(WM_KIV_SERIES_READY, 0, 0);
  m_pAdjustedSeries.reset();
  adjustedGeneration_ = 0;
  if (StockMarket(m_StockId) == kMarketFourthBoard && IsIntradayPeriod(m_DataType)) m_DataType = kDataTypeDay;
  dirty_ = false;
  savedSinceSwitch_ = false;
  // The old series goes; the cached one is read on a worker and shown when
  // it comes (OnCacheRead), unless a reply of the stock came first.
  m_pSeries.reset();
  rawGeneration_ = 0;
  g_data.m_StartIndex = 0;
  lines_.Clear();
  m_bHolderRecords = 0;
  m_bReplaceSeries = 0;
  host_.InvalidateChart();
  // A running holder-marks worker keeps its slot, with the stock it fetches
  // for: its late records are dropped, and a new fetch waits for it.

  m_bReplaceSeries = 1;
  // The bars are asked for once the cache says which are missing; the poll
  // asks if the read never answers.
  ++switchNumber_;
  requestAwaitsCache_ = true;
  m_bRequestPending = 1;
  host_.SetChartTimer(kPollTimerId, kPollPeriodMs);
  StartCacheRead();
  if (StockMarket(m_StockId) != kMarketFourthBoard && services_.net) RequestKLineBlockData(this, *services_.net);
}

void ChartModel::StartCacheRead() {
  auto read = std::make_shared<ChartCacheRead>();
  read->switchNumber = switchNumber_;
  read->stock = m_StockId;
  read->period = m_DataType;
  const HWND chart = host_.ChartHwnd();
  WindowRef life = life_.Ref();
  RunCacheJob([read, chart, life, this] {
    ReadCaches(read.get());
    auto result = std::make_unique<ChartCacheRead>(std::move(*read));
    // Handed to OnCacheRead on the chart's thread while the model lives;
    // freed otherwise.
    using Reply = post::MemberReply<ChartModel, void (ChartModel::*)(std::unique_ptr<ChartCacheRead>), ChartCacheRead>;
    post::PostWorkerReply(chart, std::make_unique<Reply>(life, this, &ChartModel::OnCacheRead, std::move(result)));
  });
}

void ChartModel::ReadCaches(ChartCacheRead* read) {
  auto series = std::make_unique<CKLineSeries>();
  series->SetStock(read->stock);
  series->SetDataType(read->period);
  if (series->LoadFromFile()) read->series = std::move(series);

  const std::string path = ExRightsFile(read->stock);
  if (path.empty()) return;
  const std::string native = NativePath(path);
  std::string bytes;
  bool cut = false;
  bool fromFile = false;
  FileIdentity fileRead;
  // The bytes written last while their write waits, else the file.
  if (!FileWriter::Shared().Latest(native, &bytes)) {
    if (!ReadWholeFile(native, &bytes, kMaxExRightsFileBytes, &cut, &fileRead)) return;
    fromFile = true;
  }
  auto pack = std::make_unique<KivNetPack>();
  if (cut || !pack->LoadFromString(bytes)) {
    // Damaged: the next reply writes it anew. Removed in the file writer's
    // turn, and only while it is still the file read: a reply's write may
    // have put a fresh one there since.
    if (fromFile) FileWriter::Shared().RemoveIfStill(native, fileRead);
    return;
  }
  read->exRights = std::move(pack);
}

void ChartModel::OnCacheRead(std::unique_ptr<ChartCacheRead> read) {
  ++cacheReadsDone_;
  // A read for an earlier switch: the stock or period shown is another.
  if (!read || read->switchNumber != switchNumber_) return;
  ScopedSpinWriteLock hold(&m_SeriesLock);
  if (read->exRights && exRightsStock_ != m_StockId && !pendingExRights_) {
    pendingExRights_ = std::move(read->exRights);
    host_.PostToChart(WM_KIV_EXRIGHTS_READY, 0, 0);
  }
  // A reply that came first holds the cached bars already (its thread read
  // them and merged its bars behind): it stays.
  if (!m_pSeries && read->series && IsForShownStock(*read->series)) {
    m_pSeries = std::move(read->series);
    rawGeneration_ = nextGeneration_++;
    // Until the adjusted series is rebuilt, lines drawn on it stay empty.
    const bool adjustedDrawn = (m_DisplayOptions & kExRightsBit) || IsDerivedSeriesPeriod(m_DataType);
    lines_.ComputeAverages(adjustedDrawn ? nullptr : m_pSeries.get(), adjustedDrawn ? 0 : rawGeneration_);
    lines_.ComputeExtraLines(m_pSeries.get(), rawGeneration_);
    g_data.m_StartIndex = g_data.RightAlignedStart(m_pSeries->GetCount(), plotWidth_);
    m_bRedraw = 1;
    host_.SendToParent(WM_KIV_SERIES_READY, reinterpret_cast<WPARAM>(m_pSeries.get()), 1);
    host_.InvalidateChart();
  }
  if (requestAwaitsCache_) {
    requestAwaitsCache_ = false;
    StartBarRequest();
  }
}

void ChartModel::RunCacheJob(std::function<void()> job) {
  struct Task {
    std::function<void()> job;
    CWinThreadPtr previous;
    static UINT Run(void* param) {
      std::unique_ptr<Task> task(static_cast<Task*>(param));
      // One file's reads and saves in the order asked.
      if (task->previous) WaitForSingleObject(task->previous->m_hThread, INFINITE);
      task->job();
      return 0;
    }
  };
  auto task = std::make_unique<Task>(Task{std::move(job), cacheThread_});
  CWinThreadPtr thread = AfxBeginThread(&Task::Run, task.get());
  if (!thread) {
    // No thread: done here rather than lost.
    Task::Run(task.release());
    return;
  }
  task.release();  // the worker's now
  cacheThread_ = std::move(thread);
}

bool ChartModel::WaitForCacheWork(DWORD timeoutMs) const {
  if (!cacheThread_) return true;
  return WaitForSingleObject(cacheThread_->m_hThread, timeoutMs) == WAIT_OBJECT_0;
}

// ---------------------------------------------------------------- arrivals

bool ChartModel::IsForShownStock(const CKLineSeries& series) const {
  if (series.GetDataType() != m_DataType) return false;
  if (!SameStockCode(series.GetStock(), m_StockId)) return false;
  return StockMarket(m_StockId) == kMarketNone || StockMarket(series.GetStock()) == StockMarket(m_StockId);
}

bool ChartModel::MergeSeries(CKLineSeries& incoming, bool* changed) {
  CKLineSeries& shown = *m_pSeries;
  std::memcpy(shown.Reserved(), incoming.Reserved(), CKLineSeries::kReservedBytes);
  shown.SetStock(incoming.GetStock());
  const int in = incoming.GetCount();
  if (in < 1) return false;
  // The first incoming bar whose time differs from the first one's: a reply
  // that repeats its first time starts after the repetition.
  int k = 0;
  while (k < in && incoming.Bar(k).time == incoming.Bar(0).time) ++k;
  if (k < in) {
    const int64_t time = incoming.Bar(k).time;
    for (int j = shown.GetCount() - 1; j >= 0; --j) {
      const int64_t t = shown.Bar(j).time;
      if (t < time) break;
      if (t == time && (j == 0 || shown.Bar(j - 1).time != t)) {
        // Overwrite from here on, in order.
        for (; k < in && j < shown.GetCount(); ++k, ++j) {
          const KLineBar& bar = incoming.Bar(k);
          if (std::memcmp(&shown.Bar(j), &bar, sizeof(KLineBar)) != 0 || shown.Value1(j) != incoming.Value1(k) ||
              shown.Value2(j) != incoming.Value2(k)) {
            *changed = true;
          }
          shown.Bar(j) = bar;
          shown.Flags(j) = (shown.Flags(j) & 0xFFFF0000u) | (incoming.Flags(k) & 0xFFFFu);
          shown.Value1(j) = incoming.Value1(k);
          shown.Value2(j) = incoming.Value2(k);
        }
        break;
      }
    }
  }
  bool appended = false;
  for (; k < in; ++k) {
    const int before = shown.GetCount();
    shown.AddBar(incoming.Bar(k), incoming.Flags(k), incoming.Value1(k), incoming.Value2(k), 0);
    if (shown.GetCount() != before) appended = true;
  }
  if (appended) *changed = true;
  return appended;
}

LRESULT ChartModel::OnSeriesReady(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<CKLineSeries> series = AdoptPosted<CKLineSeries>(wParam);
  // A series of another stock or period answers an older request: it is
  // dropped and changes nothing.
  if (series && !IsForShownStock(*series)) return 0;
  m_bRequestPending = 0;
  if (!series) return 0;
  requestAwaitsCache_ = false;  // a reply came: the polls ask from here on

  ScopedSpinWriteLock hold(&m_SeriesLock);
  const DataType type = series->GetDataType();
  if (IsBarDataType(type)) {
    host_.SendToParent(WM_KIV_KLINE_PERIOD, type, StockMarket(m_StockId) == kMarketFourthBoard ? 4 : 0);
  }
  host_.SendToParent(WM_KIV_SERIES_READY, 0, 0);

  bool rightAlign = false;
  if (m_bReplaceSeries || !m_pSeries) {
    m_pSeries = std::move(series);
    rightAlign = true;
    dirty_ = true;
  } else if (series->GetDataType() != m_pSeries->GetDataType() || series->GetStock() != m_pSeries->GetStock() ||
             series->GetVariant() != m_pSeries->GetVariant()) {
    // The shown series is not what this chart asks for any more: both go,
    // and the bars are asked for again.
    g_data.m_StartIndex = -1;
    series.reset();
    m_pSeries.reset();
    m_pAdjustedSeries.reset();
    rawGeneration_ = adjustedGeneration_ = 0;
    dirty_ = false;
    host_.KillChartTimer(kPollTimerId);
    if (!m_bRequestPending) {
      StartBarRequest();
      m_bRequestPending = 1;
      host_.SetChartTimer(kPollTimerId, kPollPeriodMs);
    } else {
      host_.SetChartTimer(kPollTimerId, kRetryPeriodMs);
    }
    return 0;
  } else if (m_pSeries->GetCount() < 1) {
    m_pSeries = std::move(series);
    dirty_ = true;
  } else {
    bool changed = false;
    rightAlign = MergeSeries(*series, &changed);
    dirty_ = dirty_ || changed;
    series.reset();
  }
  rawGeneration_ = nextGeneration_++;

  m_bReplaceSeries = lParam != 0;
  if (AdjustedDrawn()) {
    BuildAdjustedSeries();
  } else {
    // Built when it is drawn (复权 turned on): a stale one goes.
    m_pAdjustedSeries.reset();
    adjustedGeneration_ = 0;
  }
  ComputeEmaSlopeSignals(m_pSeries.get(), m_pAdjustedSeries.get());
  if (m_pSeries->GetStock() == m_StockId) ComputeIntradaySignals(m_pSeries.get());

  RecomputeLinesOnDrawn();
  host_.SendToParent(WM_KIV_SERIES_READY, reinterpret_cast<WPARAM>(DrawnSeries()), 0);
  if (rightAlign && m_pSeries) RightAlign();
  m_bRedraw = 1;
  host_.InvalidateChart();
  SaveSeries(false);

  if ((!m_bReplaceSeries || !m_bShown) && m_DataType == kDataTypeDay && !m_bHolderRecords && !holderSlot_.occupied) {
    host_.KillChartTimer(kHolderTimerId);
    StartHolderWorker();
    host_.SetChartTimer(kHolderTimerId, kHolderPeriodMs);
  }
  if (m_bReplaceSeries && m_bShown) {
    host_.KillChartTimer(kPollTimerId);
    if (!m_bRequestPending) StartBarRequest();
    host_.SetChartTimer(kPollTimerId, kPollPeriodMs);
  }
  BuildHolderMarksOfSeries();
  return 0;
}

void ChartModel::RightAlign() { g_data.m_StartIndex = g_data.RightAlignedStart(m_pSeries->GetCount(), plotWidth_); }

LRESULT ChartModel::OnExRightsReady(WPARAM, LPARAM) {
  ScopedSpinWriteLock hold(&m_SeriesLock);
  std::unique_ptr<KivNetPack> pack = std::move(pendingExRights_);
  if (!pack) return 0;  // an earlier notice took it already
  const StockId stock = PackStock(*pack);
  if (stock != m_StockId) return 0;  // for a stock no longer shown
  m_ExRightsPack = *pack;
  exRightsStock_ = stock;
  exRightsRows_ = ExRightsRecordsOf(*pack);

  host_.SendToParent(WM_KIV_SERIES_READY, 0, 0);
  WriteExRightsCache();
  if (AdjustedDrawn()) BuildAdjustedSeries();
  RecomputeLinesOnDrawn();
  host_.SendToParent(WM_KIV_SERIES_READY, reinterpret_cast<WPARAM>(DrawnSeries()), 0);
  m_bRedraw = 1;
  host_.InvalidateChart();
  return 0;
}

void ChartModel::WriteExRightsCache() {
  KivNetPack pack(m_ExRightsPack);
  KivNetPack rows;
  if (!pack.GetPack(rows, GROUP_EXRIGHTS_ROWS, 0)) return;
  const StockId stock = static_cast<StockId>(pack.GetInt32(FIELD_STOCK_ID, 0));
  const std::string path = ExRightsFile(stock);
  if (path.empty()) return;
  std::string bytes;
  if (!m_ExRightsPack.GetAllPackData(bytes)) return;
  // Off this thread, in order, and only when the bytes changed.
  FileWriter::Shared().Write(NativePath(path), std::move(bytes));
}

void ChartModel::BuildAdjustedSeries() {
  if (m_DataType != kDataTypeDay && !IsDerivedSeriesPeriod(m_DataType)) return;
  if (!m_pSeries || m_pSeries->GetStock() != m_StockId || m_pSeries->GetDataType() != m_DataType) return;
  m_pAdjustedSeries.reset();
  adjustedGeneration_ = 0;
  const int count = m_pSeries->GetCount();
  if (count < 1) return;
  // An exact copy: bars, signal flags and both value arrays, then the
  // confirmation words; holder texts and marks stay with the raw series.
  auto adjusted = std::make_unique<CKLineSeries>();
  adjusted->CopyBarsFrom(*m_pSeries);
  // Confirmation words live in the extras, which a series without any has
  // not allocated.
  for (int i = 0; i < count; ++i) {
    if (const uint32_t word = m_pSeries->SpareWordAt(i)) adjusted->SpareWord(i) = word;
  }
  if (exRightsStock_ == m_StockId && !exRightsRows_.empty()) {
    const int rows = static_cast<int>(exRightsRows_.size());
    const int start = 0;
    ApplyExRights(adjusted.get(), exRightsRows_.data(), &rows, &start);
  }
  m_pAdjustedSeries = std::move(adjusted);
  adjustedGeneration_ = nextGeneration_++;
}

bool ChartModel::AdjustedDrawn() const {
  return (m_DisplayOptions & kExRightsBit) || IsDerivedSeriesPeriod(m_DataType);
}

const CKLineSeries* ChartModel::DrawnSeries() const {
  if (m_pAdjustedSeries && AdjustedDrawn()) {
    return m_pAdjustedSeries.get();
  }
  return m_pSeries.get();
}

uint64_t ChartModel::DrawnGeneration() const {
  const CKLineSeries* drawn = DrawnSeries();
  if (!drawn) return 0;
  return drawn == m_pAdjustedSeries.get() ? adjustedGeneration_ : rawGeneration_;
}

void ChartModel::RecomputeLines(const CKLineSeries* drawn, uint64_t generation) {
  lines_.ComputeAverages(drawn, generation);
  lines_.ComputeExtraLines(drawn, generation);
}

void ChartModel::RecomputeLinesOnDrawn() { RecomputeLines(DrawnSeries(), DrawnGeneration()); }

void ChartModel::SetAverageSettings(const MAPair price[ChartLineSet::kAverages],
                                    const MAPair volume[ChartLineSet::kAverages]) {
  for (int i = 0; i < ChartLineSet::kAverages; ++i) {
    if (price[i].period >= 0) lines_.priceMAPeriod[i] = price[i].period;
    if (volume[i].period >= 0) lines_.volumeMAPeriod[i] = volume[i].period;
    lines_.m_PriceMA[i].SetColor(price[i].colour);
    lines_.m_VolumeMA[i].SetColor(volume[i].colour);
  }
  ScopedSpinWriteLock hold(&m_SeriesLock);
  lines_.ComputeAverages(DrawnSeries(), DrawnGeneration());
}

// ---------------------------------------------------------------- toggles

void ChartModel::ToggleExRights() {
  if (m_DataType != kDataTypeDay) return;
  m_DisplayOptions ^= kExRightsBit;
  ScopedSpinWriteLock hold(&m_SeriesLock);
  host_.SendToParent(WM_KIV_SERIES_READY, 0, 0);
  if (m_DisplayOptions & kExRightsBit) BuildAdjustedSeries();
  RecomputeLinesOnDrawn();
  host_.SendToParent(WM_KIV_SERIES_READY, reinterpret_cast<WPARAM>(DrawnSeries()), 0);
  m_bRedraw = 1;
  host_.InvalidateChart();
}

void ChartModel::ToggleShortMarks() {
  if (m_DataType != kDataTypeDay && m_DataType != kDataTypeMin1 && m_DataType != kDataTypeMin5 &&
      m_DataType != kDataTypeHour) {
    return;
  }
  m_DisplayOptions ^= kShortMarksBit;
  if (m_DataType == kDataTypeDay) {
    if (m_DisplayOptions & kShortMarksBit) {
      m_DisplayOptions |= kMidTermBit;
    } else {
      m_DisplayOptions &= static_cast<uint8_t>(~kMidTermBit);
    }
  }
  m_bRedraw = 1;
  host_.InvalidateChart();
}

void ChartModel::ToggleIndexMarks() {
  if (m_DataType != kDataTypeDay) return;
  m_DisplayOptions = (m_DisplayOptions & kIndexMarksBit) ? 0 : kIndexMarksBit;
  m_bRedraw = 1;
  host_.InvalidateChart();
}

void ChartModel::ToggleMidTermMarks() {
  if (m_DataType == kDataTypeDay) {
    m_DisplayOptions ^= kMidTermBit;
    m_bRedraw = 1;
    host_.InvalidateChart();
  } else if (m_DataType == kDataTypeMin1 || m_DataType == kDataTypeMin5 || m_DataType == kDataTypeHour) {
    host_.InvalidateChart();
  }
}

// ---------------------------------------------------------------- holder marks

void ChartModel::StartHolderWorker() {
  std::string auxHost;
  if (services_.hosts) {
    ServerAddressList djg;
    services_.hosts->GetDJGList(djg);
    if (!djg.empty()) auxHost = djg.front().first;
  }
  auto job = std::make_unique<HolderFetchJob>();
  job->hwnd = host_.ChartHwnd();
  job->stock = m_StockId;
  job->auxHost = auxHost;
  CWinThreadPtr thread = host_.StartWorker(FetchHolderChangesThread, job.get());
  if (!thread) return;  // nothing runs: the timer tries again
  job.release();        // the worker frees it
  holderSlot_.thread = std::move(thread);
  holderSlot_.stock = m_StockId;
  holderSlot_.occupied = true;
}

LRESULT ChartModel::OnHolderMarks(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<StringRecord15[]> records = AdoptPosted<StringRecord15[]>(wParam);
  const bool forShownStock = holderSlot_.occupied && holderSlot_.stock == m_StockId;
  holderSlot_ = HolderSlot();
  // Records fetched for a stock shown before: freed, and the new stock's
  // fetch may start.
  if (!forShownStock) return 0;
  host_.KillChartTimer(kHolderTimerId);
  m_bHolderRecords = 1;
  if (!records || !m_pSeries || m_pSeries->GetCount() < 1) return 0;
  ScopedSpinWriteLock hold(&m_SeriesLock);
  const int count = static_cast<int>(lParam);
  BuildHolderTexts(m_pSeries.get(), records.get(), count);
  m_bRedraw = 1;
  host_.InvalidateChart();
  return 0;
}

void ChartModel::BuildHolderMarksOfSeries() {
  if (!m_pSeries) return;
  if (BuildHolderMarks(m_pSeries.get(), m_StockId)) {
    m_bRedraw = 1;
    host_.InvalidateChart();
  }
}

// ---------------------------------------------------------------- timers and messages

void ChartModel::OnTimer(UINT id) {
  if (!m_bShown) return;
  if (id == kPollTimerId) {
    host_.KillChartTimer(kPollTimerId);
    ScopedSpinWriteLock hold(&m_SeriesLock);
    requestAwaitsCache_ = false;
    StartBarRequest();
    host_.SetChartTimer(kPollTimerId, kPollPeriodMs);
  } else if (id == kHolderTimerId) {
    host_.KillChartTimer(kHolderTimerId);
    if (!holderSlot_.occupied) {
      StartHolderWorker();
      host_.SetChartTimer(kHolderTimerId, kHolderPeriodMs);
      ScopedSpinWriteLock hold(&m_SeriesLock);
      BuildHolderMarksOfSeries();
    }
  }
}

bool ChartModel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  switch (msg) {
    case WM_KIV_SERIES_READY: r = OnSeriesReady(wParam, lParam); break;
    case WM_KIV_EXRIGHTS_READY: r = OnExRightsReady(wParam, lParam); break;
    case WM_KIV_REQUEST_FAILED:
    case WM_KIV_REQUEST_ENDED: m_bRequestPending = 0; break;
    case WM_KIV_HOLDER_FETCH_ENDED: holderSlot_ = HolderSlot(); break;
    case WM_KIV_KLINE_REQUEST:
      if (services_.net) RequestKLineBlockData(this, *services_.net);
      break;
    case WM_KIV_PERIOD_SLOT: m_PeriodSlot = static_cast<int>(wParam); break;
    case WM_KIV_HOLDER_MARKS: r = OnHolderMarks(wParam, lParam); break;
    default: return false;
  }
  if (result) *result = r;
  return true;
}

// ---------------------------------------------------------------- cache

void ChartModel::SaveSeries(bool force) {
  if (!m_pSeries || !dirty_) return;
  const int64_t now = host_.Now();
  if (!force && savedSinceSwitch_ && now - lastSaveTime_ < kSaveIntervalSeconds) return;
  StockId stock = m_pSeries->GetStock();
  const std::string path = CachePathOf(&stock, m_pSeries->GetDataType());
  if (path.empty()) return;  // no file: stays dirty
  // Encoded on a worker, after the model's earlier reads and saves, from
  // the shown series under the series lock while the model lives and shows
  // the same opening; the file writer gets the bytes.
  const uint64_t opening = switchNumber_;
  auto done = std::make_shared<std::atomic<bool>>(false);
  saveEncoded_ = done;
  RunCacheJob([this, life = life_.Ref(), opening, path, done] {
    // The bytes' storage made here, outside the lock.
    std::string bytes(kKLineCacheHeaderSize + kKLineCacheBytesPerBar * kKLineCacheKeptBars, '\0');
    bool encoded = false;
    life.RunIfAlive([&] {
      ScopedSpinReadLock hold(&m_SeriesLock);
      if (switchNumber_ != opening || !m_pSeries) return;  // gone with its opening, saved as it went
      KLineCacheCodec::Encode(*m_pSeries, &bytes);
      encoded = true;
      done->store(true);
    });
    if (encoded) FileWriter::Shared().Write(NativePath(path), std::move(bytes));
  });
  CountSave(*m_pSeries, now);
}

void ChartModel::SaveAndReleaseSeries() {
  std::shared_ptr<CKLineSeries> series(std::move(m_pSeries));
  // A save asked for and not encoded by now never will be (its opening or
  // the model is gone): this one takes its place.
  const bool unsaved = saveEncoded_ && !saveEncoded_->load();
  saveEncoded_.reset();
  if (!series || !(dirty_ || unsaved)) return;
  StockId stock = series->GetStock();
  if (CachePathOf(&stock, series->GetDataType()).empty()) return;
  // The series is the worker's now: encoded and saved there.
  RunCacheJob([series] { series->SaveToFile(); });
  CountSave(*series, host_.Now());
}

void ChartModel::CountSave(const CKLineSeries& series, int64_t now) {
  ++saveCount_;
  const int count = std::min(series.GetCount(), kKLineCacheKeptBars);
  bytesSaved_ += kKLineCacheHeaderSize + kKLineCacheBytesPerBar * static_cast<uint64_t>(count);
  lastSaveTime_ = now;
  savedSinceSwitch_ = true;
  dirty_ = false;
}

}  // namespace kiv
