/*
 * Parses, checks and compares calendar days for the age rules. parse yields only days that exist,
 * so years_until can compare fields without checking them again.
 */
#include "apps/quarrow_devserver/calendar_date.h"

#include <ctime>

namespace quarrow {

namespace {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return DAYS[month - 1];
}

std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Cannot overflow, as parse passes at most four digits.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<CalendarDate> CalendarDate::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day || *year < 1) return std::nullopt;
  // The month test must come first: days_in_month uses the month as an array index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

CalendarDate CalendarDate::today_utc() {
  const std::time_t now = std::time(nullptr);
  // tm counts years from 1900 and months from 0, hence the two corrections below.
  std::tm parts{};
  gmtime_r(&now, &parts);
  return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

int CalendarDate::years_until(const CalendarDate& later) const {
  // From 2010-06-15 to 2026-06-14 this gives 16, and the test below lowers it to 15.
  int years = later.year - year;
  // The birthday of the final year has not come yet.
  if (later.month < month || (later.month == month && later.day < day)) --years;
  return years;
}

}  // namespace quarrow
