// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace tessel::testing {

struct ProcessResult {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
    double peakMiB = 0;   // peak resident memory
    double seconds = 0;   // wall time
};

struct ProcessRequest {
    std::vector<std::string> arguments;             // the program first
    std::vector<std::string> extraEnvironment;      // "NAME=value"
    double interruptAfterSeconds = 0;               // send SIGINT after this long (0: never)
    double killAfterSeconds = 0;                    // send SIGKILL after this long (0: never)
};

ProcessResult RunProcess(const ProcessRequest& request);

}  // namespace tessel::testing
