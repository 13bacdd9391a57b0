// quillon: the desktop program. The same controller as quillon-cli, driven by Qt's event loop and
// drawn by the main window.
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/Application.h"
#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"
#include "platform/ExceptionReporter.h"
#include "platform/Text.h"
#include "qt/QtEventLoop.h"
#include "session/MainForm.h"
#include "settings/FileTypeRegistration.h"
#include "settings/History.h"
#include "settings/OldSettingsMigration.h"
#include "settings/ProgramFiles.h"
#include "settings/StartArguments.h"
#include "transfer/QueueFileFormat.h"
#include "transfer/SiteQueueFile.h"

namespace {

// The one argument besides DATA=, when it names a site-queue file (plainly or as QUEUE=path).
std::optional<std::string> SiteQueueArgument(const std::vector<std::string>& params) {
    std::vector<std::string> rest;
    for (const std::string& param : params)
        if (param.size() < 5 || quillon::LowerCaseAscii(param.substr(0, 5)) != "data=")
            rest.push_back(param);
    if (rest.size() != 1) return std::nullopt;
    std::string path = quillon::SiteQueuePath(rest[0]);
    std::string error;
    if (quillon::DetectQueueFileFormatOf(path, error) != quillon::TQueueFileFormat::SiteQueue)
        return std::nullopt;
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));

    std::vector<std::string> params(argv + 1, argv + argc);
    std::vector<std::string> startupErrors;
    StartupHooks hooks;
    // Site-queue files open with this program, wherever it was installed or moved to.
    hooks.executable = CurrentExecutablePath();
    // The window does not exist yet: start-up errors are shown once it does.
    hooks.showError = [&](const std::string& message) { startupErrors.push_back(message); };
    hooks.importOldSettings = MigrateOldSettingsIfFound;
    std::unique_ptr<ProgramFiles> files = ProgramFiles::Open(params, hooks);
    Settings& settings = files->CurrentSettings();
    ConnectionHistory history(files->SettingsFile());
    history.LoadHistory();

    // main() owns the loop, the settings and the controller; the window only shows them and goes
    // first when the program ends.
    QtEventLoop loop;
    GuiUserInterface ui;
    TfrmMain controller(loop, ui, settings, &files->Sites(), &history, files->DataDirectory());
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        controller.AppException(where, ExceptionText(error));
    });
    MainWindow window(controller, ui, settings, &history);
    controller.UseSettingsFile(&files->SettingsFile());
    controller.Start();
    window.RestoreLayout(files->SettingsFile(), files->FirstRun());
    // A settings file that cannot be written is reported once, after the write that failed has
    // returned; what was changed is written as soon as the file can be written again.
    files->ReportSettingsWriteFailures([&window](const std::string& message) {
        QTimer::singleShot(0, &window, [&window, message] {
            QMessageBox::warning(&window, QApplication::applicationName(),
                                 QString::fromStdString(message));
        });
    });
    QTimer settingsRetry;
    QObject::connect(&settingsRetry, &QTimer::timeout, [&files] { files->RetrySettingsWrites(); });
    settingsRetry.start(30000);
    window.show();
    for (const std::string& message : startupErrors)
        QMessageBox::critical(&window, QApplication::applicationName(),
                              QString::fromStdString(message));
    // A site-queue file opened with the program (the desktop's file association): it connects to
    // its own server and runs once the window is on screen.
    if (const std::optional<std::string> file = SiteQueueArgument(params))
        QTimer::singleShot(0, &window, [&controller, path = *file] {
            controller.Execute("RunQueueFile", {path, {}});
        });
    // A site's desktop launcher and "新建窗口" start the program with the site or server to use.
    else if (const std::optional<std::string> address = StartAddress(params))
        QTimer::singleShot(0, &window,
                           [&controller, text = *address] { controller.ConnectToSite(text, -1); });
    // Files dropped on the program's launcher are queued; the user picks the site they go to.
    else if (const std::vector<std::string> paths = StartUploadPaths(params); !paths.empty())
        QTimer::singleShot(0, &window, [&controller, &window, &settings, paths] {
            controller.Execute("QueueLocalPaths", {{}, paths});
            if (settings.connectDrop) window.ChooseTargetSite();
        });
    // A plain start shows the site manager when asked to, unless a batch waits to be resumed.
    else if (PlainStart(params) && settings.showSiteManager &&
             files->SettingsFile().ReadString("Queue", "Site", "").empty())
        QTimer::singleShot(0, &window, [&window] { window.OpenSiteManager(false); });

    const int code = app.exec();
    SetExceptionReporter(nullptr);
    files->Sites().Flush();
    return code;
}
