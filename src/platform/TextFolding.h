#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Removes diacritics and maps full-width forms to their ASCII counterparts, keeping case
// ("Café" -> "Cafe", "ＡＢＣ" -> "ABC"). Locale-independent.
std::string foldDiacriticsAndWidth(std::string_view utf8);

// The key for case-, diacritic- and width-insensitive comparison and search.
std::string foldForComparison(std::string_view utf8);

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// The ordering a file browser uses: case-insensitive, with digit runs compared as numbers
// ("Preset 2" before "Preset 10"). Returns <0, 0 or >0.
int localizedStandardCompare(std::string_view a, std::string_view b);

} // namespace ostrel
