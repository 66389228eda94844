#include "lists/common/ListPages.h"

#include "data/ServerConfig.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/value/KivDesk_Wnd_Value.h"

namespace kiv {

namespace {

constexpr int kValuePage = 4;
constexpr int kNewsPage = 8;

}  // namespace

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case kValuePage:
      return std::make_unique<CKivDesk_Wnd_Value>(resources, services);
    case kNewsPage: {
      const ServerConfig config = GetServerConfig();
      return std::make_unique<CKivDesk_Wnd_Zixun>(services, config.HttpAuthority(config.webHost));
    }
    default:
      return nullptr;
  }
}

}  // namespace kiv
