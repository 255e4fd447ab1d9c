#include "LibraryTestSupport.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// The device's Failure reaches the write through the session's routing, and the register ends up
// holding the stored sound in whichever form the device took.
TEST(RegisterWrite, TheDeviceKeepsTheCompatibleFormOrTheNativeOneAfterItsFailure)
{
    struct Case {
        bool refusesCompatible;
        std::vector<SentRegisterWrite> wire;
    };
    const Case cases[] = {
        {false, {{0x08, 6, 7, "Stored"}}},
        {true, {{0x08, 6, 7, "Stored"}, {0x11, 10, 7, "Stored"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusesCompatible);
        ReadingHarness h;
        h.device.refusesCompatibleRegisterWrites = c.refusesCompatible;
        h.s().setEffect(effectNamed("Source", 3));
        h.advance(1); // a store goes once the metadata reply lane the new sound opened is quiet
        h.s().parts().library.store().storeInRegister(10, 7, "Stored");
        h.advance(5);
        EXPECT_FALSE(h.s().parts().library.writes().isWriting());
        EXPECT_EQ(sentRegisterWrites(*h.wire), c.wire);
        EXPECT_EQ(h.device.programs.at({10, 7}).name, "Stored");
        EXPECT_EQ(h.device.programs.at({10, 7}).algorithmID, 3);
        EXPECT_EQ(h.s().parts().library.scans().statusLine(), "Stored R1 0.7 Stored");
        EXPECT_FALSE(h.s().errorText());
    }
}

} // namespace
} // namespace ostrel
