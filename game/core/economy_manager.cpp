/*
 * Settles a ledger level by level: penalties pile up on the carried debt, and completing a level
 * pays all of it, even into negative cash.
 */
#include "game/core/economy_manager.h"

#include <algorithm>

#include "game/core/money.h"

namespace kelbix {

int EconomyManager::current_debt() const { return add_dollars(debt_balance, level_penalty); }

void EconomyManager::add_penalty(int amount) { level_penalty = add_dollars(level_penalty, std::max(amount, 0)); }

std::map<std::string, int> EconomyManager::complete_level(int reward) {
    // Taken before the fields change: cash 100, reward 50, balance 20 and penalty 11 give 31 due,
    // cash 119 and a next debt of 15.
    const int due = current_debt();
    cash = subtract_dollars(add_dollars(cash, reward), due);
    debt_balance = floor_half(due);
    level_penalty = 0;
    return {{"cash", cash}, {"paid_debt", due}, {"next_debt", debt_balance}};
}

}  // namespace kelbix
