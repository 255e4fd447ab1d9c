#include "installer/engine/DesktopEntry.h"

#include <sstream>
#include <vector>

namespace ostrel {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The length of the first argument of an Exec value: a quoted one up to its closing quote, a
// plain one up to the first blank.
size_t firstArgumentLength(std::string_view value)
{
    if (!value.empty() && value.front() == '"') {
        for (size_t i = 1; i < value.size(); ++i) {
            if (value[i] == '\\')
                ++i;
            else if (value[i] == '"')
                return i + 1;
        }
        return value.size();
    }
    const auto blank = value.find(' ');
    return blank == std::string_view::npos ? value.size() : blank;
}

// A TryExec value is a plain string: only the string escapes apply.
std::string escapedString(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

bool hasControlCharacters(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

std::optional<std::string> DesktopEntry::quotedExecArgument(std::string_view argument)
{
    if (hasControlCharacters(argument))
        return std::nullopt;
    // Two layers: inside the quotes ", `, $ and \ take a backslash; then the file's string
    // escaping doubles every backslash. A % would start a field code, so it is doubled.
    std::string out = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            out += "\\\\";
            out += c;
            break;
        case '\\': out += "\\\\\\\\"; break;
        case '%': out += "%%"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

std::optional<std::string> DesktopEntry::forProgram(std::string_view entryText, const std::filesystem::path& program)
{
    const auto quoted = quotedExecArgument(program.string());
    if (!quoted)
        return std::nullopt;

    std::istringstream in{std::string(entryText)};
    std::ostringstream out;
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        const auto text = trimmed(line);
        if (!text.empty() && text.front() == '[') {
            inMainGroup = text == "[Desktop Entry]";
        } else if (inMainGroup && !text.empty() && text.front() != '#') {
            const auto equals = text.find('=');
            const auto key = equals == std::string_view::npos ? std::string_view{} : trimmed(text.substr(0, equals));
            const auto value = equals == std::string_view::npos ? std::string_view{} : trimmed(text.substr(equals + 1));
            if (key == "Exec") {
                out << "Exec=" << *quoted << value.substr(firstArgumentLength(value)) << '\n';
                continue;
            }
            if (key == "TryExec") {
                out << "TryExec=" << escapedString(program.string()) << '\n';
                continue;
            }
        }
        out << line << '\n';
    }
    return out.str();
}

} // namespace ostrel
