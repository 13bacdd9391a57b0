#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace quillon {

namespace {

TProgramRun Ended(int status) {
    TProgramRun run;
    if (WIFEXITED(status)) {
        run.end = TProgramRun::TEnd::Exited;
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.end = TProgramRun::TEnd::Signalled;
    }
    return run;
}

}  // namespace

TProgramRun RunProgram(const std::vector<std::string>& argv, std::uint32_t timeoutMs) {
    TProgramRun run;
    if (argv.empty()) return run;
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return run;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.end = spawned == ENOENT ? TProgramRun::TEnd::NotFound : TProgramRun::TEnd::NotStarted;
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return Ended(status);
        if (done < 0 && errno != EINTR) return run;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.end = TProgramRun::TEnd::TimedOut;
    return run;
}

}  // namespace quillon
