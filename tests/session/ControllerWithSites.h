#pragma once
// A controller over a throw-away data directory with its own site store, answered by a recording
// user interface and driven by a poll loop.
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"

namespace quillon::test {

struct ControllerWithSites {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    SiteStore sites{dir.File("sites.ini"), dir.File("stats.dat")};
    TfrmMain main{loop, ui, settings, &sites, nullptr, dir.path() + "/"};

    ControllerWithSites() { main.Start(); }
};

}  // namespace quillon::test
