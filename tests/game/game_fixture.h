/*
 * Gives a test a started game controller and two helpers that put a small known position in place
 * of the dealt one. build_board fills the parts and screws and leaves the boxes as they are, so
 * set_box has to be called for each box whose state matters. Both write straight into the
 * controller's fields, and exposure and matching are left to its own methods.
 */
#pragma once

#include <gtest/gtest.h>

#include "game/main.h"

namespace kelbix::testing {

// A controller started up without a display: every move finishes inside its tap.
class RulesTest : public ::testing::Test {
protected:
    RulesTest() : game(platform) { game._on_startup(); }

    // An exposed remaining screw no open box takes, or -1.
    int wrong_screw() const {
        for (const auto& s : game.screws)
            if (!s.removed && game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)]) &&
                game._find_matching_slot(s.color_name) < 0)
                return s.id;
        return -1;
    }

    // Replaces the level on the board by a hand-made one: panels given as (parent, colours).
    struct PanelSpec {
        int parent_id;
        std::vector<std::string> colors;
    };
    void build_board(const std::vector<PanelSpec>& panels) {
        game.parts.clear();
        game.screws.clear();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            PartData part;
            part.id = static_cast<int>(i);
            part.parent_id = panels[i].parent_id;
            // The parent's layer is read from the parts already added, so a parent must be listed
            // before its children: parents -1, 0, 1 give layers 0, 1, 2.
            part.layer = panels[i].parent_id < 0 ? 0 : game.parts[static_cast<std::size_t>(panels[i].parent_id)].layer + 1;
            for (const auto& name : panels[i].colors) {
                ScrewData screw;
                screw.id = static_cast<int>(game.screws.size());
                screw.part_id = part.id;
                screw.color_name = name;
                screw.color_value = game._color_def_by_name(name).color;
                part.screw_ids.push_back(screw.id);
                game.screws.push_back(screw);
            }
            game.parts.push_back(part);
        }
        game._update_all_visibility(true);
    }

    void set_box(int index, bool unlocked, const std::string& color, int capacity, int filled = 0) {
        auto& slot = game.slots[static_cast<std::size_t>(index)];
        slot.unlocked = unlocked;
        slot.color_name = color;
        slot.color_value = color.empty() ? Main::EMPTY_BOX_COLOR : game._color_def_by_name(color).color;
        slot.capacity = capacity;
        slot.filled = filled;
    }

    // Members are built in declaration order, and the game's constructor takes the platform, so
    // the platform has to stay first.
    Platform platform;
    Main game;
};

}  // namespace kelbix::testing
