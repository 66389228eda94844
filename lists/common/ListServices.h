// ListServices: what the lists' room gets from the program's global objects
// (KivGlobalObjects): the network service its windows request through, the
// stock table and the watch list they read, and the data folder their
// cache files live in. The program hands one to every maker of the room.
//
// Ownership: the pointers are the program's; they outlive every window of
// the room. Threads: the struct is copied on the UI thread; each service
// says for itself which threads may call it.
#pragma once

#include <string>

class CCongfig;
class CIpConfigTable;
class CKIVDesk_ZiXuan;
class CKivStockTable;
class CNetService;

namespace kiv {

class DataServerLabel;
class DataServerSource;

struct ListServices {
  CNetService* net = nullptr;
  CKivStockTable* stocks = nullptr;
  CKIVDesk_ZiXuan* watchList = nullptr;
  // The configuration store: the login's server time (the watch list uses
  // its rows only once somebody is logged in).
  CCongfig* config = nullptr;
  // <cwd>/Data, GBK.
  std::string dataFolder;
  // The server table: the hourly pools' HourBSIp and the insider-change
  // list's HTTP host. May be null: those fetches then fail and the cached
  // rows stay.
  const CIpConfigTable* hosts = nullptr;
  // The block data servers (the configuration store's, on kivdesk.ini's
  // block port) and the server label the server strip shows; null: formula
  // picking asks nothing.
  DataServerSource* dataServers = nullptr;
  DataServerLabel* serverLabel = nullptr;
};

}  // namespace kiv
