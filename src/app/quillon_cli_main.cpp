// quillon-cli: Quillon without windows, for servers, scripts and cron jobs. It runs the same
// session controller as the desktop program on the standalone event loop.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TerminalUi.h"
#include "platform/ExceptionReporter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PollEventLoop.h"
#include "platform/Text.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "settings/History.h"
#include "settings/ProgramFiles.h"
#include "transfer/RestartFile.h"

namespace {

const char* kHelp =
    "usage: quillon-cli [OPTIONS] [DATA=DIR] TARGET\n"
    "\n"
    "Connects to an FTP server, logs in, and lists, downloads or uploads.\n"
    "\n"
    "TARGET is one of:\n"
    "  a stored site's name                     (sites of the site manager)\n"
    "  host[:port]                              anonymous login\n"
    "  host:user:password[:port]                named login\n"
    "  host/dir or host|dir                     start in that directory\n"
    "  ftp://[user[:password]@]host[:port]/dir/ an FTP URL; one naming a file\n"
    "                                           (ftp://host/dir/file) downloads it\n"
    "\n"
    "Options:\n"
    "  --get PATH         download a remote file or folder (folders whole), relative to the start\n"
    "                     directory unless it begins with /; give it once per path\n"
    "  --put PATH         upload a local file or folder into the remote start directory; once per\n"
    "                     path\n"
    "  --local-dir DIR    where downloads go (default: the current directory)\n"
    "  --on-exists WHAT   a file to transfer exists already and the settings say to ask:\n"
    "                     overwrite, resume or skip (default: skip, and say so); the same for\n"
    "                     single files and the files of folders. resume leaves a target that\n"
    "                     is not shorter than its source as it is (skipped)\n"
    "  --list             print the remote directory after login (attributes, size, date and\n"
    "                     name, separated by tabs) on standard output, then quit\n"
    "  --user NAME        the user name for a login prompt\n"
    "  --password-stdin   read the password for a login prompt from the first line of stdin\n"
    "  --yes, --no        the answer to questions (without one, questions are answered No, and\n"
    "                     the question about an interrupted batch is left for later)\n"
    "  --quiet            print only errors and the listing; no progress\n"
    "  --remember         record the target in the connection history of the desktop program\n"
    "  --queue FILE       load a queue file (.qqf) or a site-queue file (.qsq, told apart by\n"
    "                     content) and transfer it after the login; a site-queue file also gives\n"
    "                     the host and login, so TARGET may be left out\n"
    "  --save-queue FILE  write the queue before connecting: a site-queue file with the session's\n"
    "                     host data when FILE ends in .qsq, else a queue file; without a TARGET\n"
    "                     nothing is connected (a conversion)\n"
    "  --help             this text\n"
    "  DATA=DIR           keep settings and sites in DIR instead of ~/.config/quillon/\n"
    "\n"
    "A batch run against a stored site is kept while it runs; when it was interrupted (the "
    "program\n"
    "was killed, the machine went down), the next start asks whether to resume it: --yes resumes\n"
    "it (no TARGET needed), --no drops it.\n"
    "\n"
    "Log lines and errors go to standard error; on a terminal, control characters sent by the\n"
    "server are shown escaped (\\033, \\n, ...) and a progress line follows each file, while the\n"
    "listing sent into a pipe or file keeps names byte for byte.\n"
    "\n"
    "Exit status:\n"
    "  0  everything asked for was done: every file is complete on the other side (transferred,\n"
    "     or skipped where it was there already with the same size)\n"
    "  1  the connection or the login failed, or the connection was lost\n"
    "  2  a usage error\n"
    "  3  some files failed, were left untransferred, or were skipped where a file of another "
    "size\n"
    "     was there (a changed file, or part of one an interrupted run left): listed at the end\n"
    "     on standard error; or the server refused the start directory, or the listing failed\n"
    "  4  a queue file could not be read (no queue file, or damaged) or written\n";

struct CliOptions {
    quillon::TerminalAnswers answers;
    bool list = false, quiet = false, remember = false;
    std::string target, queueFile, saveQueueFile, localDir;
    std::vector<std::string> gets, puts, params;
};

// Reads the command line; returns the exit status to end with, or -1 to go on.
int ParseArguments(const std::vector<std::string>& args, CliOptions& o) {
    auto value = [&](size_t& i, const char* what) -> const std::string* {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "quillon-cli: %s needs %s (see --help)\n", args[i].c_str(), what);
            return nullptr;
        }
        return &args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--list") {
            o.list = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--remember") {
            o.remember = true;
        } else if (arg == "--yes" || arg == "--no") {
            o.answers.yes = arg == "--yes";
        } else if (arg == "--user") {
            const std::string* v = value(i, "a user name");
            if (!v) return 2;
            o.answers.user = *v;
        } else if (arg == "--queue" || arg == "--save-queue") {
            const std::string* v = value(i, "a file name");
            if (!v) return 2;
            (arg == "--queue" ? o.queueFile : o.saveQueueFile) = *v;
        } else if (arg == "--get" || arg == "--put") {
            const std::string* v = value(i, "a path");
            if (!v) return 2;
            (arg == "--get" ? o.gets : o.puts).push_back(*v);
        } else if (arg == "--local-dir") {
            const std::string* v = value(i, "a folder");
            if (!v) return 2;
            o.localDir = *v;
        } else if (arg == "--on-exists") {
            const std::string* v = value(i, "overwrite, resume or skip");
            if (!v) return 2;
            if (*v == "overwrite")
                o.answers.onExists = quillon::TDuplicateChoice::Overwrite;
            else if (*v == "resume")
                o.answers.onExists = quillon::TDuplicateChoice::Resume;
            else if (*v == "skip")
                o.answers.onExists = quillon::TDuplicateChoice::Skip;
            else {
                std::fprintf(stderr,
                             "quillon-cli: --on-exists takes overwrite, resume or skip, not %s\n",
                             v->c_str());
                return 2;
            }
        } else if (arg == "--password-stdin") {
            std::string line;
            std::getline(std::cin, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            o.answers.password = line;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "quillon-cli: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            o.params.push_back(arg);
            if (arg.size() < 5 ||
                (arg.compare(0, 5, "DATA=") != 0 && arg.compare(0, 5, "data=") != 0))
                o.target = arg;
        }
    }
    return -1;
}

// Prints the remote pane as tab-separated rows. On a terminal the names are escaped; into a pipe or
// a file they stay exactly as the server sent them, so a script gets the real names.
void PrintListing(const quillon::TQuillListView& view) {
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    // Rows go out in 64 KiB blocks, without a string of their own each: row by row, printing
    // 100,000 of them took a twentieth of a second.
    constexpr size_t kBlock = 64 * 1024;
    std::string block;
    block.reserve(kBlock + 1024);
    for (size_t i = 0; i < view.Count(); ++i) {
        const quillon::TPaneRow& row = view.Row(i);
        if (row.ImageIndex == quillon::kImageParent) continue;
        for (const std::string* field : {&row.AttrText, &row.SizeText, &row.DateText}) {
            block += *field;
            block += '\t';
        }
        if (terminal)
            block += quillon::EscapeForTerminal(row.Caption);
        else
            block += row.Caption;
        block += '\n';
        if (block.size() >= kBlock) {
            std::fwrite(block.data(), 1, block.size(), stdout);
            block.clear();
        }
    }
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::fflush(stdout);
}

// Gives the session one command and waits for its result. The wait ends with the result; the
// day-long bound only stops a run that nothing ends at all.
quillon::TOperationResult Await(quillon::PollEventLoop& loop, quillon::TfrmMain& main,
                                std::string_view command,
                                quillon::TCommandArguments arguments = {}) {
    auto result = std::make_shared<std::optional<quillon::TOperationResult>>();
    main.Execute(command, arguments,
                 [result](const quillon::TOperationResult& outcome) { *result = outcome; });
    loop.RunUntil([&] { return result->has_value(); }, 24 * 3600 * 1000);
    return result->value_or(quillon::TOperationResult::Failure("no result within a day"));
}

// Why the session is not logged in: the connection's own result, and the error or refusal that
// led to it when that says more.
std::string NotConnectedText(const quillon::TOperationResult& result, const std::string& problem) {
    std::string text = result.reason.empty() ? "服务器断开." : result.reason;
    if (!problem.empty() && text.find(problem) == std::string::npos) text += " (" + problem + ")";
    return text;
}

std::string AbsoluteFolder(const std::string& folder) {
    char here[4096];
    std::string path = folder;
    if (path.empty() || path[0] != '/')
        path =
            std::string(getcwd(here, sizeof here) ? here : ".") + (path.empty() ? "" : "/" + path);
    return quillon::IncludeTrailingSeparator(path);
}

// Files skipped because they were there already: those of another size are not complete on the
// other side (listed as errors; true), the others are only counted.
bool ReportSkippedFiles(quillon::TerminalUi& ui, const quillon::TfrmMain& main) {
    using Skipped = quillon::TfrmMain::TSkippedFile;
    const std::vector<Skipped>& skipped = main.SkippedExistingFiles();
    const auto differing = std::count_if(skipped.begin(), skipped.end(),
                                         [](const Skipped& file) { return !file.sameSize; });
    const auto same = static_cast<long>(skipped.size()) - differing;
    if (same > 0)
        ui.Note(std::to_string(same) + " of the files were there already with the same size and " +
                "were skipped");
    if (differing == 0) return false;
    ui.Error(std::to_string(differing) + " of the files were skipped though a file of another " +
             "size is there (left as it was; --on-exists overwrite or resume transfers them):");
    for (const Skipped& file : skipped)
        if (!file.sameSize)
            ui.Error("  " + file.remotePath + " (remote " + std::to_string(file.remoteSize) +
                     " bytes, local " + std::to_string(file.localSize) +
                     " bytes: " + file.localPath + ")");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    CliOptions o;
    if (int status = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), o);
        status >= 0)
        return status;
    const bool transfers = !o.gets.empty() || !o.puts.empty();

    TerminalUi ui(o.answers, o.quiet);
    StartupHooks hooks;
    // Start-up errors are about the program's own files, not the session: they go where errors go.
    hooks.showError = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    std::unique_ptr<ProgramFiles> files = ProgramFiles::Open(o.params, hooks);
    files->ReportSettingsWriteFailures(hooks.showError);
    const bool interrupted = FileExists(files->DataDirectory() + kRestartFileName);
    if (o.target.empty() && o.queueFile.empty() && !(interrupted && o.answers.yes)) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    Settings& settings = files->CurrentSettings();
    ConnectionHistory history(files->SettingsFile());
    history.LoadHistory();

    PollEventLoop loop;
    // A headless run is often a script with a password in its target: the desktop's history is
    // only written to when asked.
    TfrmMain main(loop, ui, settings, &files->Sites(), o.remember ? &history : nullptr,
                  files->DataDirectory());
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        main.AppException(where, ExceptionText(error));
    });
    main.Start();
    // The end of a run is the end of this program: the desktop's choice of what follows a run
    // (disconnect, quit, log off) is not carried out by a command line that cron may run.
    main.SetCompletionAction(0);
    // Downloads need to see the folders they come from. The local pane is nobody's view here:
    // re-reading a folder after each file would cost a stat of every file in it, each time.
    settings.autoRefresh = o.list || !o.gets.empty();
    settings.receiveRefresh = false;
    // A download folder that does not exist yet is made, as the run makes the folders below it.
    const std::string localDir = AbsoluteFolder(o.localDir);
    std::string folderError;
    if (!DirectoryExists(localDir) && !CreateDirectories(localDir, 0755, folderError)) {
        ui.Error("cannot make the folder " + localDir + ": " + folderError);
        return 2;
    }
    if (!main.LocalPathChosen(localDir)) return 2;
    // Batches against stored sites are kept while they run. An interrupted one is offered when
    // nothing else was asked for; a run with a target of its own leaves it for later.
    main.UseSettingsFile(&files->SettingsFile());
    bool resuming = false;
    TOperationResult connectResult = TOperationResult::Success();
    if (interrupted && o.target.empty() && o.queueFile.empty()) {
        auto result = std::make_shared<std::optional<TOperationResult>>();
        main.AskAboutInterruptedQueue(
            [result](const TOperationResult& outcome) { *result = outcome; });
        // Only a batch that is resumed connects; every other answer ends here at once.
        resuming = main.Operations().Busy();
        loop.RunUntil([&] { return result->has_value(); }, 24 * 3600 * 1000);
        if (resuming && result->has_value()) connectResult = **result;
    } else if (interrupted && !o.quiet) {
        ui.Note("an interrupted batch is kept; quillon-cli --yes resumes it");
    }

    int exitCode = 0;
    std::vector<std::string> notFound;
    if (!resuming) {
        if (!o.target.empty()) main.ServerTextEdited(o.target);
        if (!o.queueFile.empty()) {
            if (!FileExists(o.queueFile)) {
                ui.Error("cannot read the queue file " + o.queueFile);
                return 4;
            }
            // A file that is no queue, or only part of one, runs nothing: a batch with entries
            // missing would end looking complete.
            const TOperationResult loaded = Await(loop, main, "LoadQueueFile", {o.queueFile, {}});
            if (!loaded.Ok()) {
                ui.Error("cannot load the queue file " + o.queueFile + ": " + loaded.reason);
                return 4;
            }
        }
        if (!o.saveQueueFile.empty()) {
            std::string error;
            if (!main.SaveQueueTo(o.saveQueueFile, error)) {
                ui.Error("the queue was not saved: " + error);
                return 4;
            }
        }
        // Saving without a TARGET converts a file; nothing is connected.
        if (!o.saveQueueFile.empty() && o.target.empty()) return 0;
        if (main.QuickFields().server.empty()) {
            ui.Error("no host to connect to (give a TARGET or a site-queue file with a host)");
            return 2;
        }
        connectResult = Await(
            loop, main, main.Queue().Empty() || transfers ? "mnuConnect" : "ConnectAndRunQueue");
    }
    // Whatever else the connection did, a session that is not logged in now was lost or refused.
    // That is an error, shown with --quiet too: an exit status alone does not say why.
    if (!main.Connected()) {
        exitCode = 1;
        ui.Error(NotConnectedText(connectResult, ui.LastProblem()));
    }
    // Files aimed at a folder the server refused would land wherever the session started
    // instead: nothing is transferred, and the refusal ends the run with status 3 below.
    if (exitCode == 0 && transfers && main.RefusedStartDirectory().empty()) {
        for (const std::string& path : o.gets) {
            const TOperationResult queued = Await(loop, main, "QueueRemotePath", {path, {}});
            if (!main.Connected()) break;
            if (queued.Ok()) continue;
            ui.Error(queued.reason);
            notFound.push_back(path);
        }
        std::vector<std::string> present;
        for (const std::string& path : o.puts) {
            if (FileExists(path) || DirectoryExists(path)) {
                present.push_back(path);
            } else {
                ui.Error("no such local file or folder: " + path);
                notFound.push_back(path);
            }
        }
        if (main.Connected() && !present.empty()) {
            const TOperationResult queued = Await(loop, main, "QueueLocalPaths", {{}, present});
            if (!queued.Ok()) ui.Error(queued.reason);
        }
        if (main.Connected() && !main.Queue().Empty()) Await(loop, main, "queTransfer");
        if (!main.Connected()) exitCode = 1;
    }
    if (exitCode == 0 && o.list && !ui.RemoteListed()) {
        Await(loop, main, "mnuRefreshRemote");
        if (!main.Connected()) exitCode = 1;
    }
    ui.FinishStatusLine();
    const std::string why = ui.LastProblem().empty() ? "" : ": " + ui.LastProblem();
    if (exitCode == 0 && !main.RefusedStartDirectory().empty()) {
        ui.Error("the server refused the start directory " + main.RefusedStartDirectory() + ": " +
                 main.RefusedStartReply());
        exitCode = 3;
    } else if (exitCode == 0 && o.list && !main.LastListingSucceeded()) {
        ui.Error("the listing of " + main.RemoteDirectory() + " failed" + why);
        exitCode = 3;
    }
    if (exitCode == 0 && o.list) PrintListing(main.Panes().RemoteView);
    if (exitCode == 0 && ReportSkippedFiles(ui, main)) exitCode = 3;
    if ((exitCode == 0 || exitCode == 3) && (main.RunFailures() > 0 || !notFound.empty())) {
        ui.Error(std::to_string(main.RunFailures() + static_cast<int>(notFound.size())) +
                 " of the files failed:");
        for (const std::string& path : notFound) ui.Error("  " + path);
        for (const TfrmMain::TFailedFile& failed : main.FailedFileDetails())
            ui.Error("  " + failed.path + (failed.reason.empty() ? "" : ": " + failed.reason));
        exitCode = 3;
    } else if ((exitCode == 0 || exitCode == 3) && !main.Queue().Empty()) {
        ui.Error("the queue holds " + std::to_string(main.Queue().Count()) +
                 " entries that were not transferred");
        exitCode = 3;
    }
    main.EndSession();
    SetExceptionReporter(nullptr);
    files->Sites().Flush();
    return exitCode;
}
