// The fixture of the lists' pages (value, monitoring, news): the lists' own
// (ListServicesFixture: the grid's screen, the stand-in, a stock table, a
// watch list and a data folder); and a page made as the main dialog makes
// it, with the pages' tab skins.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/core/MessageLoop.h"
#include "tests/lists/ListPagePlacementSupport.h"
#include "tests/lists/ListServicesTestSupport.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// The skins the main dialog hands the pages: normal, selected, separator.
inline const std::vector<UINT> kPageSkins = {161, 160, 162};

class ListPageTest : public ListServicesFixture {
 protected:
  ListPageTest() : ListServicesFixture("listpage") {}
  void CloseWindows() override { ClosePages(); }
  // The test's pages go here, their windows destroyed before the objects.
  virtual void ClosePages() {}

  // The page as the main dialog makes it: a visible child of the parent.
  template <class Page>
  void OpenPage(Page& page, const char* name, UINT id, CRect rect = CRect(0, 0, 880, 560)) {
    ASSERT_TRUE(page.CreatePage(name, WS_CHILD | WS_VISIBLE, rect, parent_, id));
    PumpPendingMessages();
  }
  // The stand-in answers these types with empty payloads, so that the rows
  // a test hands a list are the last it gets.
  void Unserved(std::initializer_list<uint32_t> types) {
    for (uint32_t type : types)
      server_.SetReplyOverride(type, [](const standin::LoggedRequest&) { return KivNetPack(); });
  }
};

}  // namespace kiv::test
