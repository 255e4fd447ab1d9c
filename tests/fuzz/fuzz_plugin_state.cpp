// A DAW project hands the plug-in whatever bytes it kept for it, possibly from another version or
// another program's preset. Reading them gives a state or an Ostrel91PluginStateError; the session
// record inside gives a record or a DocumentError; what was read writes and reads back unchanged.
#include "editor/documents/DocumentError.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "plugin/shared/Ostrel91PluginState.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrel::Ostrel91PluginState;
    Ostrel91PluginState state;
    try {
        state = Ostrel91PluginState::decode(std::span<const uint8_t>(data, size));
    } catch (const ostrel::Ostrel91PluginStateError&) {
        return 0;
    }
    // The preset to load comes only from other programs' presets and is never written back.
    auto kept = state;
    kept.loadPreset.reset();
    if (!(Ostrel91PluginState::decode(kept.encoded()) == kept))
        std::abort();
    if (state.session) {
        try {
            const auto record = ostrel::PersistedEditorSession::decode(*state.session);
            if (!(ostrel::PersistedEditorSession::decode(record.encoded()) == record))
                std::abort();
        } catch (const ostrel::DocumentError&) {
        }
    }
    return 0;
}
