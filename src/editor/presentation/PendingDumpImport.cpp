/*
 * Turns the bytes of a chosen dump file into a list of importable dumps and supplies the texts for
 * choosing among them. decode fills the value once; the text functions then just read it, the
 * static ones from a single dump. The free functions at the end settle the name of an exported
 * file.
 */
#include "editor/presentation/PendingDumpImport.h"

#include "editor/presentation/PanelFileName.h"
#include "protocol/PCMDumpFileCodec.h"

#include <fmt/format.h>


namespace ostrel {

PendingDumpImport PendingDumpImport::decode(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    auto extension = file.extension().string();
    // The path's extension carries its dot: ".syx" reaches the codec as "syx", and a file without
    // an extension passes an empty string.
    if (!extension.empty())
        extension.erase(0, 1);
    auto decoded = PCMDumpFileCodec::decodeFile(bytes, extension);
    return {UUID::random(), file.filename().string(), std::move(decoded.dumps), std::move(decoded.leftOut)};
}

std::string PendingDumpImport::countText() const
{
    std::string text = dumps.size() == 1 ? std::string("1 compatible dump")
                                         : fmt::format("{} compatible dumps \xc2\xb7 select one", dumps.size());
    for (const auto& note : leftOut)
        text += " \xc2\xb7 " + note;
    return text;
}

std::string PendingDumpImport::openTitle(int selectedIndex) const
{
    // A row outside the list, such as -1 or any index while dumps is empty, gets the plain title
    // and never indexes the vector.
    if (selectedIndex < 0 || size_t(selectedIndex) >= dumps.size())
        return "Open Offline";
    return isBank(dumps[size_t(selectedIndex)]) ? "Open in Library / PCM Backup" : "Open Offline in Edit";
}

bool PendingDumpImport::isBank(const PCMImportedDump& dump)
{
    return std::holds_alternative<PCMEffectBankDump>(dump.dump);
}

std::string PendingDumpImport::subtitle(const PCMImportedDump& dump)
{
    return std::string(isBank(dump) ? "Effect Bank" : "Single Effect") + " \xc2\xb7 " + dump.location();
}

std::string PendingDumpImport::productText(const PCMImportedDump& dump)
{
    // The generic lambda needs header.product in each alternative of the variant; adding one
    // without it fails to compile.
    const auto product = std::visit([](const auto& d) { return d.header.product; }, dump.dump);
    return fmt::format("Product 0x{:02X}", unsigned(product));
}

std::string sysExExportFileName(const std::string* effectName)
{
    return panelFileName(effectName ? *effectName : std::string(), "PCM91 Effect", "syx");
}

std::filesystem::path withSysExExtension(const std::filesystem::path& chosen)
{
    return withFileExtension(chosen, "syx");
}

} // namespace ostrel
