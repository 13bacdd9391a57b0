// quillon-cli: Quillon without windows, for servers, scripts and cron jobs. It runs the same
// session controller as the desktop program on the standalone event loop.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/TerminalUi.h"
#include "platform/ExceptionReporter.h"
#include "platform/PollEventLoop.h"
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
    "                     name, separated by tabs), then quit\n"
    "  --user NAME        the user name for a login prompt\n"
    "  --password-stdin   read the password for a login prompt from the first line of stdin\n"
    "  --yes, --no        the answer to questions (without one, questions are answered No)\n"
    "  --quiet            print only errors and the listing\n"
    "  --help             this text\n"
    "  DATA=DIR           keep settings and sites in DIR instead of ~/.config/quillon/\n"
    "\n"
    "Exit status: 0 when the session did what was asked, 1 when the connection or login failed,\n"
    "2 for a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    std::vector<std::string> args(argv + 1, argv + argc);
    TerminalAnswers answers;
    bool list = false, quiet = false;
    std::string target;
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
        } else if (arg == "--yes" || arg == "--no") {
            answers.yes = arg == "--yes";
        } else if (arg == "--user" && i + 1 < args.size()) {
            answers.user = args[++i];
        } else if (arg == "--password-stdin") {
            std::string line;
            std::getline(std::cin, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            answers.password = line;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            params.push_back(arg);
            if (arg.size() < 5 ||
                (arg.compare(0, 5, "DATA=") != 0 && arg.compare(0, 5, "data=") != 0))
                target = arg;
        }
    }
    if (target.empty()) {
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
    TfrmMain main(loop, ui, settings, &files->Sites(), &history, files->DataDirectory());
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        main.AppException(where, ExceptionText(error));
    });
    bool listed = false;
    main.OnRemoteListingDone = [&] { listed = true; };
    main.State = ssDisconnected;
    settings.autoRefresh = list;
    main.ServerTextEdited(target);
    main.btnConnectClick();

    bool everConnected = false;
    int exitCode = 0;
    for (;;) {
        loop.RunUntil(
            [&] {
                return main.State == ssIdle || main.State == ssDisconnected ||
                       main.State == ssRestartPending;
            },
            3600000);
        if (main.State == ssIdle) {
            everConnected = true;
            if (list && !listed) {
                main.RefreshRemote();
                continue;
            }
            break;
        }
        exitCode = 1;
        break;
    }
    ui.FinishStatusLine();
    if (exitCode == 0 && list) {
        // The remote pane as rows: attributes, size, date and name, separated by tabs.
        for (size_t i = 0; i < main.RemoteView.Count(); ++i) {
            const TPaneRow& row = main.RemoteView.Row(i);
            std::printf("%s\t%s\t%s\t%s\n", row.AttrText.c_str(), row.SizeText.c_str(),
                        row.DateText.c_str(), row.Caption.c_str());
        }
    }
    if (everConnected && main.State == ssIdle) {
        main.Disconnect();
        loop.RunUntil([] { return false; }, 100);
    }
    files->Sites().Flush();
    return exitCode;
}
