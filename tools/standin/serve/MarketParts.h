// MarketParts: what a stand-in computes ahead of the first reply that reads
// it (MarketService::Prepare, StandinServer::PrepareMarket).
#pragma once

namespace kiv::standin {

enum class MarketParts {
  kMarket,           // every share's price history and both markets' index levels
  kMarketAndRobots,  // and the robots' book, which only the robots' replies read
};

}  // namespace kiv::standin
