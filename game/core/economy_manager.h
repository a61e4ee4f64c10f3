#pragma once

#include <map>
#include <string>

namespace kelbix {

// A standalone ledger with the game's economy rules: reward in, the full debt paid, half of it
// carried into the next level.
class EconomyManager {
public:
    int cash = 0;
    int debt_balance = 0;
    int level_penalty = 0;

    int current_debt() const;
    // Negative amounts add nothing.
    void add_penalty(int amount);
    // Keys "cash", "paid_debt", "next_debt".
    std::map<std::string, int> complete_level(int reward);
};

}  // namespace kelbix
