/*
 * Checks the observing side of the platform layer: published values, the signals beneath them and
 * callbacks bound to a weak owner. A change is announced through the owner's objectWillChange,
 * then through the value's own sinks, and is stored last. Connections last as long as the
 * Subscription that connecting returns, so the tests steer lifetimes with blocks and reset().
 */
#include "platform/Published.h"
#include "platform/WeakBind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;

namespace {
struct Model : ObservableObject {
    // Passing this ties the value to its model, whose objectWillChange then announces the value's
    // changes.
    Published<int> count{this, 0};
    Published<std::string> name{this, "Hall"};
};
} // namespace

TEST(Published, ObserversSeeTheOldValueBeforeTheChange)
{
    Model model;
    std::vector<std::string> seen;
    auto willChange = model.objectWillChange().connect([&] { seen.push_back("will change, count " + std::to_string(*model.count)); });
    auto sink = model.count.sink([&](const int& next) {
        seen.push_back("sink " + std::to_string(next) + " while " + std::to_string(*model.count));
    });
    model.count = 5;
    EXPECT_EQ(seen, (std::vector<std::string>{"will change, count 0", "sink 5 while 0"}));
    EXPECT_EQ(*model.count, 5);
}

TEST(Published, SetIfChangedPublishesOnlyADifferentValue)
{
    Model model;
    int announcements = 0;
    auto sub = model.objectWillChange().connect([&] { ++announcements; });
    EXPECT_FALSE(model.name.setIfChanged("Hall"));
    EXPECT_TRUE(model.name.setIfChanged("Plate"));
    model.name.set("Plate"); // a plain set always announces
    // One announcement comes from the setIfChanged that found a new value and one from the plain
    // set; the setIfChanged with "Hall" gave none.
    EXPECT_EQ(announcements, 2);
}

TEST(Published, SubscriptionsEndWithTheirTokenAndMayOutliveTheSignal)
{
    int calls = 0;
    // Declared outside the block so that it is still alive after the model and its signal are
    // destroyed.
    Subscription outliving;
    {
        Model model;
        {
            auto sub = model.count.sink([&](const int&) { ++calls; });
            model.count = 1;
        }
        model.count = 2;
        outliving = model.count.sink([&](const int&) { ++calls; });
    }
    outliving.reset(); // the model is gone: disconnecting must be harmless
    // Only the assignment of 1 had a live sink. Connecting does not itself call the sink, or the
    // count would be higher.
    EXPECT_EQ(calls, 1);
}

TEST(Signal, ACallbackMayDisconnectAnotherDuringEmission)
{
    Signal<int> signal;
    std::vector<std::string> calls;
    Subscription second;
    auto first = signal.connect([&](int) {
        calls.push_back("first");
        // Drops a connection that the running emission has not reached yet; it must be skipped in
        // this same emission.
        second.reset();
    });
    second = signal.connect([&](int) { calls.push_back("second"); });
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(signal.connectionCount(), 1u);
}

TEST(WeakBind, DoesNothingOnceTheOwnerIsGone)
{
    struct Owner {
        int hits = 0;
    };
    auto owner = std::make_shared<Owner>();
    auto callback = bindWeak(owner, [](Owner& o, int n) { o.hits += n; });
    callback(2);
    EXPECT_EQ(owner->hits, 2);
    owner.reset();
    callback(3); // must not crash or touch freed memory
}
