/*
 * Builds a resource search whose starting points are the binaries of the current process.
 */
#include "devicemap/DeviceMapResourceSearch.h"

namespace ostrel {

DeviceMapResourceSearch DeviceMapResourceSearch::forThisProcess()
{
    return DeviceMapResourceSearch{ResourceBundleSearch::thisProcessBinaries()};
}

} // namespace ostrel
