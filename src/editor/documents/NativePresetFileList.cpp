#include "editor/documents/NativePresetFileList.h"

#include <map>

namespace ostrel {

struct NativePresetFileList::Storage {
    std::vector<NativePresetLibraryItem> items;
    std::map<std::string, std::vector<std::string>> derived;
};

NativePresetFileList::NativePresetFileList(std::vector<NativePresetLibraryItem> items)
    : storage_(std::make_shared<Storage>(Storage{std::move(items), {}}))
{
}

const std::vector<NativePresetLibraryItem>& NativePresetFileList::items() const
{
    static const std::vector<NativePresetLibraryItem> none;
    return storage_ ? storage_->items : none;
}

std::shared_ptr<const NativePresetLibraryItem> NativePresetFileList::share(const NativePresetLibraryItem& item) const
{
    return {storage_, &item};
}

const std::vector<std::string>&
NativePresetFileList::derivedTexts(const std::string& purpose,
                                   const std::function<std::string(const NativePresetLibraryItem&)>& make) const
{
    static const std::vector<std::string> none;
    if (!storage_)
        return none;
    const auto [found, isNew] = storage_->derived.try_emplace(purpose);
    if (isNew) {
        found->second.reserve(storage_->items.size());
        for (const auto& item : storage_->items)
            found->second.push_back(make(item));
    }
    return found->second;
}

} // namespace ostrel
