#pragma once
// The main window as the desktop program builds it, over a throw-away data directory with its own
// settings file, history and site store.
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
    MainWindow window{loop, settings, &sites, &history, dir.path() + "/"};
    TfrmMain& main = window.Controller();
};

}  // namespace quillon::test
