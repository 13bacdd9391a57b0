// quillon: the desktop program. The same controller as quillon-cli, driven by Qt's event loop and
// drawn by the main window.
#include <QMessageBox>
#include <memory>
#include <string>
#include <vector>

#include "gui/Application.h"
#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"
#include "platform/ExceptionReporter.h"
#include "qt/QtEventLoop.h"
#include "session/MainForm.h"
#include "settings/History.h"
#include "settings/ProgramFiles.h"

int main(int argc, char** argv) {
    using namespace quillon;
    TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));

    std::vector<std::string> params(argv + 1, argv + argc);
    std::vector<std::string> startupErrors;
    StartupHooks hooks;
    // The window does not exist yet: start-up errors are shown once it does.
    hooks.showError = [&](const std::string& message) { startupErrors.push_back(message); };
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
    window.show();
    for (const std::string& message : startupErrors)
        QMessageBox::critical(&window, QApplication::applicationName(),
                              QString::fromStdString(message));

    const int code = app.exec();
    SetExceptionReporter(nullptr);
    files->Sites().Flush();
    return code;
}
