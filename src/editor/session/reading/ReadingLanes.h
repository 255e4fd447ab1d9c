#pragma once

namespace ostrel {

class CurrentEditBufferReads;
class PresetLoadGenerations;
class ProgramSelection;
class ReadQuiescence;
class StartupRead;
class SysExIngress;

// The reading lanes the classes above them build on: the reads and their quiet wait, the load
// generations, the start-up read, and the device side's program selection and SysEx ingress. Built
// once by the reading (the link before it); handed to the action-state reads, the quiet reads'
// owners and the loads into the device.
struct ReadingLanes {
    CurrentEditBufferReads& reads;
    ReadQuiescence& quiescence;
    PresetLoadGenerations& generations;
    ProgramSelection& selection;
    StartupRead& startup;
    SysExIngress& ingress;
};

} // namespace ostrel
