// DateCode.cpp: build dates to comparable integers. No Windows header.
#include "host/session/DateCode.h"

#include <charconv>

namespace host {

namespace {

// Cuts the first word off text, so repeated calls walk through it. Only blanks separate words, and
// word points into the caller's characters.
bool NextWord(std::string_view& text, std::string_view& word)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text.remove_prefix(first);
    size_t end = text.find(' ');
    word = text.substr(0, end);
    // After the last word text becomes empty, which makes the next call return false.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    return true;
}

// The whole word must be used up: "30" passes, "30x" fails.
bool ToInt(std::string_view word, int& value)
{
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int DateCode(std::string_view date)
{
    static constexpr std::string_view months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string_view monthWord;
    std::string_view dayWord;
    std::string_view yearWord;
    std::string_view rest;
    // The fourth call has to fail, so anything after the year is refused.
    if (!NextWord(date, monthWord) || !NextWord(date, dayWord) || !NextWord(date, yearWord) ||
        NextWord(date, rest)) {
        return 0;
    }
    // month stays 12 when no name matches.
    int month = 0;
    while (month < 12 && months[month] != monthWord) ++month;
    int day = 0;
    int year = 0;
    if (month == 12 || !ToInt(dayWord, day) || !ToInt(yearWord, year)) return 0;
    // Four characters alone would let "0999" and "-201" through.
    if (yearWord.size() != 4 || year < 1000) return 0;
    int lastDay = monthDays[month] + (month == 1 && IsLeapYear(year) ? 1 : 0);
    if (day < 1 || day > lastDay) return 0;
    // For "Aug 30 2010" month is 7: 20100000 + 800 + 30 = 20100830.
    return year * 10000 + (month + 1) * 100 + day;
}

}  // namespace host
