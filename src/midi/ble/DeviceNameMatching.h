#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace ostrel {

// Bluetooth addresses and UUIDs come in either case.
inline bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Lower-cased with "_" read as "-": the adapter names itself MD-BT01, MD_BT01 or md-bt01, often
// followed by more words.
inline std::string normalisedDeviceText(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '_')
            c = '-';
    }
    return out;
}

} // namespace ostrel
