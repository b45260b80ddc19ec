// DateCode.h: the host's date code (Date2Int): a build date written like "Aug 30 2010"
// becomes the integer 20100830, so that later dates give larger codes.
#pragma once

#include <string_view>

namespace host {

// "Mmm dd yyyy" (the compiler's date format: the day may be padded with a blank, and several
// blanks may separate the parts). 0 for anything else, including impossible days.
int DateCode(std::string_view date);

}  // namespace host
