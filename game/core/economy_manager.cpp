#include "game/core/economy_manager.h"

#include <algorithm>

#include "game/core/money.h"

namespace kelbix {

int EconomyManager::current_debt() const { return debt_balance + level_penalty; }

void EconomyManager::add_penalty(int amount) { level_penalty += std::max(amount, 0); }

std::map<std::string, int> EconomyManager::complete_level(int reward) {
    const int due = current_debt();
    cash += reward;
    cash -= due;
    debt_balance = floor_half(due);
    level_penalty = 0;
    return {{"cash", cash}, {"paid_debt", due}, {"next_debt", debt_balance}};
}

}  // namespace kelbix
