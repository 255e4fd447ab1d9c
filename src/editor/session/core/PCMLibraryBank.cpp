/*
 * Supplies the Library's bank numbers and rows from function-local statics, so the returned
 * references stay valid.
 */
#include "editor/session/core/PCMLibraryBank.h"

namespace ostrel {

const std::vector<uint8_t>& PCMLibraryBank::allIDs()
{
    static const std::vector<uint8_t> ids{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return ids;
}

const std::vector<PCMLibraryBank>& PCMLibraryBank::all()
{
    static const std::vector<PCMLibraryBank> banks = [] {
        std::vector<PCMLibraryBank> result;
        // Banks 0 to 8 become read-only, 9 and 10 writable.
        for (uint8_t id : allIDs())
            result.push_back({id, 50, id < 9});
        return result;
    }();
    return banks;
}

} // namespace ostrel
