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

enum class TProgramStart : std::uint8_t { Started, NotFound, NotStarted };

// Starts argv (argv[0] looked up on PATH) in a session of its own, with its standard streams on
// /dev/null, and returns as soon as it runs or has failed to: a viewer or an editor lives as long
// as the user likes. Nobody waits for it and it leaves no zombie behind (it is not our child).
TProgramStart StartProgram(const std::vector<std::string>& argv);

// The path of an executable file called name in a folder of PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace quillon
