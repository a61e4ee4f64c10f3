#pragma once

#include <optional>
#include <string_view>

namespace quarrow {

// A day of the Gregorian calendar, as a birthdate is typed: YYYY-MM-DD.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;

  // Exactly four, two and two digits joined by "-", naming a day that exists.
  static std::optional<CalendarDate> parse(std::string_view text);
  static CalendarDate today_utc();

  // Whole years from this date to `later` (negative when `later` comes first).
  int years_until(const CalendarDate& later) const;

  auto operator<=>(const CalendarDate&) const = default;
};

}  // namespace quarrow
