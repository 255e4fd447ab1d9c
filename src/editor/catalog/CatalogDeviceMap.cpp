/*
 * Keeps one process-wide map behind a mutex, made on first request and replaceable later. Callers
 * get their own shared_ptr, so a map in use outlives its replacement.
 */
#include "editor/catalog/CatalogDeviceMap.h"

#include "editor/catalog/DeviceMapCatalogAdapter.h"

#include <mutex>

namespace ostrel {
namespace {

struct SharedSlot {
    std::mutex mutex;
    std::shared_ptr<const CatalogDeviceMap> map;
};

SharedSlot& sharedSlot()
{
    static SharedSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<const CatalogDeviceMap> CatalogDeviceMap::shared()
{
    auto& slot = sharedSlot();
    std::lock_guard lock(slot.mutex);
    // Tested under the lock, so simultaneous first callers share one adapter.
    if (!slot.map)
        slot.map = std::make_shared<const DeviceMapCatalogAdapter>();
    return slot.map;
}

void CatalogDeviceMap::replaceShared(std::shared_ptr<const CatalogDeviceMap> map)
{
    auto& slot = sharedSlot();
    std::lock_guard lock(slot.mutex);
    slot.map = std::move(map);
}

} // namespace ostrel
