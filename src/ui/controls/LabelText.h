#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <string_view>

namespace ostrel {

// The toolkit's string of a UTF-8 text.
inline juce::String labelText(std::string_view utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

// Sets a label's text only when it differs: a refresh that changes nothing repaints nothing.
inline void setLabelTextIfChanged(juce::Label& label, const std::string& value)
{
    const auto next = labelText(value);
    if (label.getText() != next)
        label.setText(next, juce::dontSendNotification);
}

} // namespace ostrel
