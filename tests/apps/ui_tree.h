#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/driver/driver.h"

namespace kelbix::testing {

// Reading the driver's `ui` answer: a tree of {"name", "text", "children"} objects holding only
// the visible controls.

// The first node of that name, depth first; null when there is none.
inline const nlohmann::ordered_json* find_ui_node(const nlohmann::ordered_json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const nlohmann::ordered_json* f = find_ui_node(c, name)) return f;
    return nullptr;
}

// Every non-empty text under `node`, itself first, in drawing order.
inline void collect_ui_texts(const nlohmann::ordered_json& node, std::vector<std::string>& out) {
    const std::string t = node.value("text", "");
    if (!t.empty()) out.push_back(t);
    if (node.contains("children"))
        for (const auto& c : node["children"]) collect_ui_texts(c, out);
}

// The texts shown in the visible control of that name, in drawing order; empty when hidden.
inline std::vector<std::string> shown_texts(Driver& d, const std::string& name) {
    const nlohmann::ordered_json r = d.execute("ui");
    std::vector<std::string> out;
    if (const nlohmann::ordered_json* n = find_ui_node(r["ui"], name)) collect_ui_texts(*n, out);
    return out;
}

}  // namespace kelbix::testing
