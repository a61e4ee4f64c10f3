#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Lists of pack ids, slugs and image paths: kept in order, each entry once.
namespace kelbix {

inline bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

inline void append_unique(std::vector<std::string>& list, const std::string& value) {
    if (!contains(list, value)) list.push_back(value);
}

}  // namespace kelbix
