/*
 * Parses the text of applicationIconSVG into a new Drawable on each call; the caller owns it.
 */
#include "ui/controls/ApplicationIcon.h"

#include <cstring>

namespace ostrel {

extern const char* const applicationIconSVG;

std::unique_ptr<juce::Drawable> makeApplicationIcon()
{
    return juce::Drawable::createFromImageData(applicationIconSVG, std::strlen(applicationIconSVG));
}

} // namespace ostrel
