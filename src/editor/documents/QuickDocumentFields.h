#pragma once

#include "editor/documents/DocumentFields.h"
#include "protocol/QuickJSON.h"

namespace ostrel::documentfields {

// The library documents' members from a quick reading, as DocumentFields reads them from nlohmann's.
TimePoint timestamp(const jsonfields::QuickValue& value);
int64_t int64(const jsonfields::QuickValue& value);

} // namespace ostrel::documentfields
