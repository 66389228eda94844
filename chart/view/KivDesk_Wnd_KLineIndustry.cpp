// The stock view's member list of a sector instrument: the reply handler
// that fills the member grid, and the list's cache file.
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/IndustryMembers.h"
#include "chart/view/IndustryRowCells.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "chart/view/StockViewIds.h"
#include "data/CachePath.h"
#include "data/StockTable.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/KivListFill.h"

using namespace kiv;  // NOLINT: the chart's and the layout's vocabulary

PacketHandler CKivDesk_Wnd_KLine::ReplyHandler() {
  return kiv::BindAlive(this, &CKivDesk_Wnd_KLine::OnPacket, m_StockId);
}

bool CKivDesk_Wnd_KLine::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  if (type != DT_STOCK_INDUSTRY) return true;
  KivNetPack nested;
  std::vector<kiv::IndustryMember> members;
  if (!kiv::DecodeIndustryMembers(reply, &nested, &members)) return true;
  // Names are looked up before the lock: the stock table has its own.
  std::vector<std::string> names(members.size());
  if (services_.chart.stocks) {
    for (size_t i = 0; i < members.size(); ++i) {
      StockRecord record{};
      if (services_.chart.stocks->Find(members[i].stock, record)) names[i] = record.name;
    }
  }
  const KivUiTheme& theme = UiTheme();
  const kiv::IndustryCellColours colours{theme.clrRise, theme.clrFall, theme.clrLevel};
  {
    KivListFill fill(industryList_.get(), &lock_);
    // A reply for the sector shown before the last switch is late: the
    // list keeps what it shows.
    if (asked != m_StockId) return true;
    industryPack_ = nested;
    fill.SetRowCount(static_cast<int>(members.size()));
    for (size_t r = 0; r < members.size(); ++r) {
      const int row = static_cast<int>(r);
      fill.SetRow(row, kiv::IndustryRowCells(row, members[r], names[r].c_str(), colours));
    }
    fill.Resort();
  }
  // The cache keeps the first list of each sector shown; the ten-second
  // refreshes only move prices, and nothing reads the file back.
  if (industryStock_ != asked && SaveIndustryCache()) industryStock_ = asked;
  return true;
}

int CKivDesk_Wnd_KLine::IndustryRowCount() {
  OldReadLock read(&lock_);
  return static_cast<int>(industryPack_.GetRecordCount());
}

bool CKivDesk_Wnd_KLine::SaveIndustryCache() {
  std::string content(4, '\0');
  kiv::StoreLe32(&content[0], cacheHeader_);
  {
    OldReadLock read(&lock_);
    std::string pack;
    if (!industryPack_.GetAllPackData(pack)) return false;
    content += pack;
  }
  FileWriter::Shared().Write(NativePath(GetDataFolder() + "/" + kIndustryCacheFile), std::move(content));
  return true;
}
