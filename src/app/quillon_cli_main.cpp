// quillon-cli: Quillon without windows, for servers, scripts and cron jobs. It runs the same
// session controller as the desktop program on the standalone event loop.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/TerminalUi.h"
#include "platform/ExceptionReporter.h"
#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "platform/Text.h"
#include "session/MainForm.h"
#include "settings/History.h"
#include "settings/ProgramFiles.h"

namespace {

const char* kHelp =
    "usage: quillon-cli [OPTIONS] [DATA=DIR] TARGET\n"
    "\n"
    "Connects to an FTP server, logs in, and (with --list) prints the remote directory.\n"
    "\n"
    "TARGET is one of:\n"
    "  a stored site's name                     (sites of the site manager)\n"
    "  host[:port]                              anonymous login\n"
    "  host:user:password[:port]                named login\n"
    "  host/dir or host|dir                     start in that directory\n"
    "  ftp://[user[:password]@]host[:port]/dir/ an FTP URL\n"
    "\n"
    "Options:\n"
    "  --list             print the remote directory after login (attributes, size, date and\n"
    "                     name, separated by tabs) on standard output, then quit\n"
    "  --user NAME        the user name for a login prompt\n"
    "  --password-stdin   read the password for a login prompt from the first line of stdin\n"
    "  --yes, --no        the answer to questions (without one, questions are answered No)\n"
    "  --quiet            print only errors and the listing\n"
    "  --remember         record the target in the connection history of the desktop program\n"
    "  --queue FILE       load a queue file (.qqf) or a site-queue file (.qsq, told apart by\n"
    "                     content) and transfer it after the login; a site-queue file also gives\n"
    "                     the host and login, so TARGET may be left out. A TARGET naming a file\n"
    "                     (ftp://host/dir/file) downloads it into the current directory\n"
    "  --save-queue FILE  write the queue before connecting: a site-queue file with the session's\n"
    "                     host data when FILE ends in .qsq, else a queue file; without a TARGET\n"
    "                     nothing is connected (a conversion)\n"
    "  --help             this text\n"
    "  DATA=DIR           keep settings and sites in DIR instead of ~/.config/quillon/\n"
    "\n"
    "Log lines and errors go to standard error; on a terminal, control characters sent by the\n"
    "server are shown escaped (\\033, \\n, ...), while the listing sent into a pipe or file keeps\n"
    "names byte for byte.\n"
    "\n"
    "Exit status: 0 when the session did what was asked, 1 when the connection or login failed,\n"
    "2 for a usage error, 3 when the server refused the start directory or the listing failed,\n"
    "4 when a queue file could not be read or written, a queued file failed, or entries were left\n"
    "untransferred.\n";

// Prints the remote pane as tab-separated rows. On a terminal the names are escaped; into a pipe or
// a file they stay exactly as the server sent them, so a script gets the real names.
void PrintListing(const quillon::TQuillListView& view) {
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    for (size_t i = 0; i < view.Count(); ++i) {
        const quillon::TPaneRow& row = view.Row(i);
        if (row.ImageIndex == quillon::kImageParent) continue;
        std::string line = row.AttrText + "\t" + row.SizeText + "\t" + row.DateText + "\t";
        line += terminal ? quillon::EscapeForTerminal(row.Caption) : row.Caption;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    std::vector<std::string> args(argv + 1, argv + argc);
    TerminalAnswers answers;
    bool list = false, quiet = false, remember = false;
    std::string target, queueFile, saveQueueFile;
    std::vector<std::string> params;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--remember") {
            remember = true;
        } else if (arg == "--yes" || arg == "--no") {
            answers.yes = arg == "--yes";
        } else if (arg == "--user") {
            if (i + 1 >= args.size()) {
                std::fputs("quillon-cli: --user needs a user name (see --help)\n", stderr);
                return 2;
            }
            answers.user = args[++i];
        } else if (arg == "--queue" || arg == "--save-queue") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "quillon-cli: %s needs a file name (see --help)\n",
                             arg.c_str());
                return 2;
            }
            (arg == "--queue" ? queueFile : saveQueueFile) = args[++i];
        } else if (arg == "--password-stdin") {
            std::string line;
            std::getline(std::cin, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            answers.password = line;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "quillon-cli: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            params.push_back(arg);
            if (arg.size() < 5 ||
                (arg.compare(0, 5, "DATA=") != 0 && arg.compare(0, 5, "data=") != 0))
                target = arg;
        }
    }
    if (target.empty() && queueFile.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }

    TerminalUi ui(answers, quiet);
    StartupHooks hooks;
    // Start-up errors are about the program's own files, not the session: they go where errors go.
    hooks.showError = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    std::unique_ptr<ProgramFiles> files = ProgramFiles::Open(params, hooks);
    Settings& settings = files->CurrentSettings();
    ConnectionHistory history(files->SettingsFile());
    history.LoadHistory();

    PollEventLoop loop;
    // A headless run is often a script with a password in its target: the desktop's history is
    // only written to when asked.
    TfrmMain main(loop, ui, settings, &files->Sites(), remember ? &history : nullptr,
                  files->DataDirectory());
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        main.AppException(where, ExceptionText(error));
    });
    main.Start();
    settings.autoRefresh = list;
    if (!target.empty()) main.ServerTextEdited(target);
    if (!queueFile.empty()) {
        if (!FileExists(queueFile)) {
            ui.Error("cannot read the queue file " + queueFile);
            return 4;
        }
        main.LoadQueueFrom(queueFile);
    }
    if (!saveQueueFile.empty()) {
        std::string error;
        if (!main.SaveQueueTo(saveQueueFile, error)) {
            ui.Error("the queue was not saved: " + error);
            return 4;
        }
    }
    // Saving without a TARGET converts a file; nothing is connected.
    if (!saveQueueFile.empty() && target.empty()) return 0;
    if (main.Fields.server.empty()) {
        ui.Error("no host to connect to (give a TARGET or a site-queue file with a host)");
        return 2;
    }
    if (main.Queue.Empty())
        main.btnConnectClick();
    else
        main.ConnectAndRunQueue();

    int exitCode = 0;
    for (;;) {
        loop.RunUntil(
            [&] {
                return main.State == ssIdle || main.State == ssDisconnected ||
                       main.State == ssRestartPending;
            },
            3600000);
        if (main.State != ssIdle) {
            exitCode = 1;
            break;
        }
        if (list && !ui.RemoteListed()) {
            main.RefreshRemote();
            continue;
        }
        break;
    }
    ui.FinishStatusLine();
    const std::string why = ui.LastProblem().empty() ? "" : ": " + ui.LastProblem();
    if (exitCode == 0 && !main.RefusedStartDirectory.empty()) {
        ui.Error("the server refused the start directory " + main.RefusedStartDirectory + ": " +
                 main.RefusedStartReply);
        exitCode = 3;
    } else if (exitCode == 0 && list && !main.LastListingSucceeded) {
        ui.Error("the listing of " + main.RemoteDirectory + " failed" + why);
        exitCode = 3;
    }
    if (exitCode == 0 && list) PrintListing(main.RemoteView);
    if (exitCode == 0 && main.RunFailures > 0) {
        ui.Error(std::to_string(main.RunFailures) + " of the queued files failed");
        exitCode = 4;
    } else if (exitCode == 0 && !main.Queue.Empty()) {
        ui.Error("the queue holds " + std::to_string(main.Queue.Count()) +
                 " entries that were not transferred");
        exitCode = 4;
    }
    main.EndSession();
    SetExceptionReporter(nullptr);
    files->Sites().Flush();
    return exitCode;
}
