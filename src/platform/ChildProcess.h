#pragma once
// Running another program and waiting for it, never longer than a bound: a tool that hangs must not
// hang us with it.
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

struct TProgramRun {
    enum class TEnd : std::uint8_t { Exited, NotFound, NotStarted, TimedOut, Signalled };
    TEnd end = TEnd::NotStarted;
    int exitCode = -1;  // TEnd::Exited only
    bool Succeeded() const { return end == TEnd::Exited && exitCode == 0; }
};

// Runs argv (argv[0] looked up on PATH) with its standard streams on /dev/null, and waits up to
// timeoutMs for its end; a program still running then is killed.
TProgramRun RunProgram(const std::vector<std::string>& argv, std::uint32_t timeoutMs);

}  // namespace quillon
