#include "engine/io/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonNesting, DepthIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    std::size_t max_depth;
    bool within;
  } const cases[] = {
      {"{}", 1, true},
      {"", 0, true},
      {"42", 0, true},
      {nested(64, '[', ']'), 64, true},
      {nested(65, '[', ']'), 64, false},
      {"{\"a\":[{\"b\":[]}]}", 4, true},
      {"{\"a\":[{\"b\":[]}]}", 3, false},
      // Brackets inside strings, escaped quotes included, do not count.
      {"[\"[[[[\"]", 1, true},
      {"[\"\\\"[[[[\"]", 1, true},
      {"[\"\\\\\",[[]]]", 2, false},
      // Stray closers never let a later run go deeper than it is.
      {"]]]]" + nested(3, '[', ']'), 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::json_nesting_within(c.text, c.max_depth), c.within) << c.text;
}

TEST(JsonNesting, AHugeDocumentIsRefusedWithoutRecursing) {
  EXPECT_FALSE(engine::json_nesting_within(nested(300000, '{', '}')));
  EXPECT_TRUE(engine::json_nesting_within(std::string(300000, ' ') + "[]"));
}

}  // namespace
