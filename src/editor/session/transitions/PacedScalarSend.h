#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class TransitionsHost;

// The frames of every scalar transition on the link. A frame's messages go one at a time: a
// message leaves only when the previous one has completed and its slot on the link has passed;
// one that never completes fails the frame after the scalar send window. While a message is out,
// its transition's watchdog runs. Several frames may be on their way at once; a superseded one
// stops itself before its next message.
//
// Phases of one frame: encoding -> sending (each message: waiting for its slot -> on the wire ->
// completed) -> sent, or stopped (superseded, failed, or the session gone).
//
// Called by the snapshot recall, the known-scalar transitions and the parameter fade;
// main thread only.
class PacedScalarSend final : public ScalarFrameSender {
public:
    // All three outlive the sender (the session owns them).
    PacedScalarSend(SessionContext& context, TransitionsHost& host, ScalarFades& fades);
    PacedScalarSend(const PacedScalarSend&) = delete;
    PacedScalarSend& operator=(const PacedScalarSend&) = delete;

    // Sends frame `frame` of `plan`: the values that far between the plan's start and target, as
    // changes from `previous` (from the start for the last frame).
    void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                   ScalarFadeFrameHandlers handlers) override;
    void sendMessages(std::vector<ComparisonSnapshotMorphMessage> messages, double interval,
                      ScalarFadeFrameHandlers handlers, std::function<void()> finished) override;

private:
    struct List;
    using ListPointer = std::shared_ptr<List>;
    void start(std::vector<ComparisonSnapshotMorphMessage> messages, double interval,
               std::shared_ptr<const ScalarFadeFrameHandlers> handlers, std::function<void()> finished);
    void tick(const ListPointer& list);
    void completed(const ListPointer& list, uint64_t messageID, bool sendReturned,
                   const std::optional<std::string>& error);
    void watchdog(const ListPointer& list);
    void armPacing(const ListPointer& list, double delay);

    SessionContext& context_;
    TransitionsHost& host_;
    ScalarFades& fades_;
};

} // namespace ostrel
