#pragma once
// What the car-choice window shows of each car and item: names, coin prices, the three
// parameter bars (fixed display values, not derived from the driving model) and the item
// shop's prices and descriptions.
#include <array>
#include <string_view>

#include "game/data/game_date.h"

namespace car_table {

struct CarInfo {
  std::string_view name;
  int price;  // coins; car 0 is never for sale
  float lifeBar, carBar, biaoBar;
};

inline constexpr std::array<CarInfo, GameDate::CarCount> kCars{{
    {"Dreamer", 0, 1.0f / 3.0f, 0.2f, 0.2f},
    {"Wildfire", 5000, 1.0f / 3.0f, 0.2f, 0.3f},
    {"Firebird", 10000, 1.0f / 3.0f, 0.4f, 0.2f},
    {"Meteor", 15000, 2.0f / 3.0f, 0.3f, 0.4f},
    {"Slayer", 20000, 2.0f / 3.0f, 0.6f, 0.5f},
    {"Nebula", 50000, 2.0f / 3.0f, 0.8f, 0.7f},
    {"Lightning", 100000, 1.0f, 0.8f, 0.9f},
    {"Poison", 150000, 1.0f, 1.0f, 1.0f},
}};

// Any index outside 1..7 would cost this when unlocking.
inline constexpr int kPriceOutsideTable = 300000;

inline constexpr bool inTable(int index) { return index >= 0 && index < GameDate::CarCount; }
inline constexpr int price(int index) { return index >= 1 && index < GameDate::CarCount ? kCars[index].price : kPriceOutsideTable; }
inline constexpr std::string_view name(int index) { return inTable(index) ? kCars[index].name : std::string_view{}; }

struct ItemInfo {
  GameDate::Item item;
  int price;
  std::string_view description;
};

inline constexpr ItemInfo kFog{GameDate::Item::Fog, 1000, "Clear up one fog."};
inline constexpr ItemInfo kProtect{GameDate::Item::Protect, 1500, "Protect the car from\ncrash for 10 seconds."};
inline constexpr ItemInfo kRepair{GameDate::Item::Repair, 2000, "Repair your car and\nlet you go on."};

inline constexpr std::string_view kUnlockedMessage = "You have unlocked the car successfully!";

}  // namespace car_table
