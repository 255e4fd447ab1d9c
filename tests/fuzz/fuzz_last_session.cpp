// "Last Session.json" may be left by another version or edited by hand. Reading it gives a record
// or a DocumentError; a record it gives writes and reads back unchanged.
#include "editor/documents/DocumentError.h"
#include "editor/session/core/PersistedEditorSession.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrel::PersistedEditorSession;
    PersistedEditorSession record;
    try {
        record = PersistedEditorSession::decode(std::span<const uint8_t>(data, size));
    } catch (const ostrel::DocumentError&) {
        return 0;
    }
    // Everything read came through the JSON reader, so it is text the writer takes.
    const auto written = record.encoded();
    if (!(PersistedEditorSession::decode(written) == record))
        std::abort();
    return 0;
}
