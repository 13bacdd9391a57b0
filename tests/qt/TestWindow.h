#pragma once
// The main window as the desktop program builds it, over a throw-away data directory with its own
// settings file, history and site store.
#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"
#include "platform/IniFile.h"
#include "qt/QtEventLoop.h"
#include "session/MainForm.h"
#include "settings/History.h"
#include "sites/SiteStore.h"
#include "support/TempDir.h"

namespace quillon::test {

struct TestWindow {
    TempDir dir;
    QtEventLoop loop;
    Settings settings;
    IniFile ini{dir.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    ConnectionHistory history{ini};
    SiteStore sites{dir.File("sites.ini"), dir.File("stats.dat")};
    GuiUserInterface ui;
    TfrmMain main{loop, ui, settings, &sites, &history, dir.path() + "/"};
    MainWindow window{main, ui, settings, &history};

    TestWindow() { main.Start(); }
};

// A window without a data directory's files, over the given loop and settings.
struct BareWindow {
    GuiUserInterface ui;
    TfrmMain main;
    MainWindow window;

    BareWindow(EventLoop& loop, Settings& settings, const std::string& dataDirectory)
        : main(loop, ui, settings, nullptr, nullptr, dataDirectory),
          window(main, ui, settings, nullptr) {
        main.Start();
    }
};

}  // namespace quillon::test
