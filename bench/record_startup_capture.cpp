// Records a capture of a startup read of the emulated VOR 91 into the folder given on the command
// line: what the traffic resize benchmark replays when no capture of a real device is at hand.
#include "RecordedStartupRead.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    try {
        std::cout << ostrel::benchmarks::recordStartupRead(argv[1]).string() << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "recording the startup read failed: " << error.what() << '\n';
        return 1;
    }
}
