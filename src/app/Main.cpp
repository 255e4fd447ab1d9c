#include "app/CantorelApp.h"

START_JUCE_APPLICATION(ostrel::CantorelApp)
