#include "editor/session/library/NativePresetFiles.h"

#include <exception>
#include <string>
#include <utility>

namespace ostrel {

NativePresetFiles::NativePresetFiles(SessionContext& context, std::function<std::filesystem::path()> folder,
                                     ObservableObject& owner)
    : context_(context), folder_(std::move(folder)), files_(owner, {}), downloading_(owner, 0)
{
}

void NativePresetFiles::scan()
{
    std::vector<NativePresetLibraryItem> files;
    std::vector<NativePresetLibraryItem::LeftOut> leftOut;
    try {
        files = NativePresetLibraryItem::scan(folder_(), &leftOut);
    } catch (const std::exception& error) {
        files_.setIfChanged({});
        if (downloading_ != 0) {
            context_.log("Native Presets: every file from iCloud has arrived");
            downloading_ = 0;
        }
        context_.log(std::string("Could not scan Native Presets folder: ") + error.what());
        return;
    }
    files_.setIfChanged(std::move(files));
    downloading_.setIfChanged(0);
    // The folder is scanned again whenever the window comes forward: each file is told once.
    for (auto& file : leftOut)
        if (reportedLeftOut_.insert(file).second)
            context_.log("Native Presets: “" + file.file.filename().string() + "” was left out: " + file.reason);
}

} // namespace ostrel
