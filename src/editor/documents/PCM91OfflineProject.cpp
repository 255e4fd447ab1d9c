/*
 * Adds the two optional factory base numbers to the device state that shared helpers write and
 * read for the rest of the project.
 */
#include "editor/documents/PCM91OfflineProject.h"

#include "editor/documents/DeviceStateFields.h"

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91OfflineProject& project)
{
    j = documentfields::deviceStateJSON(project);
    // Tests presence, not value: bank 0 is still written, while an unset bank leaves the key out
    // instead of storing null.
    if (project.currentBaseFactoryBank)
        j["currentBaseFactoryBank"] = *project.currentBaseFactoryBank;
    if (project.currentBaseFactoryProgram)
        j["currentBaseFactoryProgram"] = *project.currentBaseFactoryProgram;
}

void from_json(const nlohmann::json& j, PCM91OfflineProject& project)
{
    PCM91OfflineProject result;
    documentfields::readDeviceState(j, result);
    // Without the key the optional stays empty, mirroring the writer.
    if (const auto* bank = documentfields::optionalMember(j, "currentBaseFactoryBank"))
        result.currentBaseFactoryBank = jsonfields::byte(*bank);
    if (const auto* program = documentfields::optionalMember(j, "currentBaseFactoryProgram"))
        result.currentBaseFactoryProgram = jsonfields::byte(*program);
    project = std::move(result);
}

} // namespace ostrel
