// What --help and --version show.
#ifndef NAMARI_FILTER_USAGE_H
#define NAMARI_FILTER_USAGE_H

#include <string>

#include "libnamari/text_rules.h"

namespace namari {

// The program's name, as it gives it in messages.
const char* name_of(encoding program);

// The name of the program for the other encoding.
const char* other_name_of(encoding program);

// The text of --help and of --version, lines ending in LF.
std::string help_text(encoding program);
std::string version_text(encoding program);

}  // namespace namari

#endif
