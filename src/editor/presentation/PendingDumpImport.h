#pragma once

#include "platform/UUID.h"
#include "protocol/PCMImportedDump.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// The dumps of an imported .syx or .mid file awaiting the user's choice, and what the choice
// shows of them. A fresh id for every import, so importing the same file again asks again.
struct PendingDumpImport {
    UUID id;
    std::string filename;
    std::vector<PCMImportedDump> dumps;
    // The messages cut short that were left out, each with its place in the file.
    std::vector<std::string> leftOut;

    // Decodes a file's bytes; throws the codec's error (nothing else changes).
    static PendingDumpImport decode(const std::filesystem::path& file, std::span<const uint8_t> bytes);

    // "1 compatible dump", "3 compatible dumps · select one", followed by what was left out:
    // " · The SysEx message at offset 1180 ends before its F7 terminator and was left out."
    std::string countText() const;
    // The open button's title for the chosen row.
    std::string openTitle(int selectedIndex) const;

    static bool isBank(const PCMImportedDump& dump);
    // "Effect Bank · Bank 9 · 50 programs", "Single Effect · Current Edit Buffer".
    static std::string subtitle(const PCMImportedDump& dump);
    // "Product 0x11" for a VOR 91 dump, "Product 0x08" for a PCM 90 dump.
    static std::string productText(const PCMImportedDump& dump);

    static constexpr const char* title = "Import PCM Dump";
    static constexpr const char* note = "All entries have passed PCM framing, product ID, length, nibble and checksum "
                                        "validation. Opening is offline and sends nothing to the PCM.";

    friend bool operator==(const PendingDumpImport&, const PendingDumpImport&) = default;
};

// The name the export's save panel proposes for an effect: "A/B:C" gives "A-B-C.syx", a blank
// or missing name "PCM91 Effect.syx".
std::string sysExExportFileName(const std::string* effectName);
// The chosen file, with ".syx" appended unless its extension already is syx in any case.
std::filesystem::path withSysExExtension(const std::filesystem::path& chosen);

} // namespace ostrel
