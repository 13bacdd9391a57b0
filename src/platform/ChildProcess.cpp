/*
 * Starts external programs in two ways: RunProgram spawns one, polls for its end and kills it at
 * the deadline, while StartProgram double-forks so the program is orphaned to init and only its
 * launch outcome comes back. Both hand argv to exec as a null-terminated pointer array built by
 * ArgvPointers, and both put the standard streams on /dev/null. StartProgram learns of an exec
 * failure through a close-on-exec pipe: an errno arriving means failure, end of file means the
 * exec succeeded. FindOnPath searches PATH without starting anything.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace quillon {

namespace {

// Turns a waitpid status into a result; any end other than a normal exit counts as Signalled and
// leaves exitCode at -1.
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

// The pointers point into argv's strings, so argv must outlive the array and stay unchanged while
// it is used; the trailing nullptr is the terminator exec requires.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

// Runs in the forked child, which may only make async-signal-safe calls: it forks the program
// and leaves at once, so the program is adopted by init and reaped there. The program's exec
// failure reaches the parent through the close-on-exec pipe.
[[noreturn]] void LaunchDetached(char* const* args, int reportFd) {
    setsid();
    const pid_t program = fork();
    if (program != 0) _exit(program < 0 ? 1 : 0);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    execvp(args[0], args);
    const int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    _exit(127);
}

// Retries waitpid when a signal interrupts it; any other failure gives -1, which StartProgram
// treats as not started.
int WaitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace

TProgramStart StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return TProgramStart::NotStarted;
    std::vector<char*> args = ArgvPointers(argv);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return TProgramStart::NotStarted;
    const pid_t launcher = fork();
    if (launcher == 0) LaunchDetached(args.data(), report[1]);
    // The parent must drop its write end, or the read below would never see end of file after a
    // successful exec.
    close(report[1]);
    const int status = launcher < 0 ? -1 : WaitForExit(launcher);
    // The pipe closes when the program has replaced itself (or the launcher failed): never
    // longer than an exec takes.
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return TProgramStart::NotStarted;
    // A full errno arriving means execvp failed in the program; ENOENT becomes NotFound.
    if (got == static_cast<ssize_t>(sizeof error))
        return error == ENOENT ? TProgramStart::NotFound : TProgramStart::NotStarted;
    return TProgramStart::Started;
}

std::string FindOnPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets the segment after a trailing ":" be read; empty segments, as in
    // "/usr/bin::/bin", are skipped rather than taken as the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        if (!candidate.empty()) {
            candidate += '/';
            candidate += name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

TProgramRun RunProgram(const std::vector<std::string>& argv, std::uint32_t timeoutMs) {
    TProgramRun run;
    if (argv.empty()) return run;
    std::vector<char*> args = ArgvPointers(argv);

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

    // Polled every 10 ms with WNOHANG; a timeoutMs of 0 still checks once before the kill.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return Ended(status);
        if (done < 0 && errno != EINTR) return run;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The killed child is reaped so it does not stay a zombie.
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.end = TProgramRun::TEnd::TimedOut;
    return run;
}

}  // namespace quillon
