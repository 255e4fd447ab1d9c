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
    try {
        files = NativePresetLibraryItem::scan(folder_());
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
}

} // namespace ostrel
