#include "SessionTestSupport.h"

#include "editor/session/library/Library.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace sessiontest;

// A session around a given transport (the plug-in, the tools) keeps no files of its own
// (EditorSessionConstruction): no copy of the register banks either.
TEST(EditorSessionConstruction, TheInjectedTransportSessionKeepsNoRegisterBankCopy)
{
    SessionHarness h;
    auto session = h.injected();
    EXPECT_FALSE(partsOf(*session).library.bankCache().savedCopyFile());
}

} // namespace
} // namespace ostrel
