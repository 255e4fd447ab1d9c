/*
 * Brings an imported dump into the editor: a bank dump goes to the Library, a single effect is
 * opened as an offline preset.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {

void EditorSession::importDumpFile(const PCMImportedDump& imported)
{
    if (!canStartOperation("importing a dump"))
        return;
    if (const auto* bank = std::get_if<PCMEffectBankDump>(&imported.dump)) {
        acceptEffectBankDump(*bank, false, std::nullopt);
        setReadStatus("Imported " + bank->bankLabel + " into Library/PCM Backup · nothing was sent to VOR 91.");
        log("Imported Effect Bank Dump from file");
        return;
    }
    // The bank case has returned above; std::get throws if the variant holds anything but a single
    // effect here.
    const auto& single = std::get<PCMSingleEffectDump>(imported.dump);
    const TimePoint now = context_.date();
    openOfflinePreset(PCM91PresetDocument{1, now, now, single.header.product, single.effect});
    // Set after the open, so this text replaces the status the open wrote.
    setReadStatus("Imported " + single.effect.name + " from " + imported.location() + " · offline only.");
    log("Imported Single Effect Dump from file");
}

} // namespace ostrel
