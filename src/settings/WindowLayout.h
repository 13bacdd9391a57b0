#pragma once
// The main window's layout in section "Setup" of quillon.ini: read once at start-up, written once
// when the window closes.
#include "platform/IniFile.h"

namespace quillon {

struct WindowLayout {
    // 0 keep the design position, 1 normal window at the geometry below, 2 or 3 maximised (the
    // geometry is still applied first). Only 1 and 2 are ever written.
    int windowState = 3;
    // The main window as designed.
    int top = 100;
    int left = 100;
    int width = 800;
    int height = 600;
    int remoteSize = 0;    // width of the remote pane; 0: half the window width
    int queueSize = 0;     // width of the queue list; 0: half the window width
    int serverSize = 150;  // height of the log console
    bool queueVisible = true;
    bool showToolbar = true;
    bool showInfoPanel = true;
    bool showLinks = true;
    bool showQueue = true;
    bool resolveFile = false;
    int sortLocalColumn = 0;
    bool sortLocalAscend = true;
    int sortRemoteColumn = 0;
    bool sortRemoteAscend = true;
    int localIcon = 3;  // 0 large icons, 1 small icons, 2 list, 3 details
    int remoteIcon = 3;
    // Column widths; stored only while the pane's automatic sizing is off.
    int localNameWidth = 150;
    int localSizeWidth = 75;
    int localDateWidth = 120;
    int remoteNameWidth = 150;
    int remoteSizeWidth = 75;
    int remoteDateWidth = 120;
    int remoteAttrWidth = 65;

    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

WindowLayout LoadWindowLayout(const IniFile& file);

enum class WindowShowState { Normal, Maximised, Minimised };

// How the window is when it closes.
struct WindowCloseState {
    bool isActiveWindow = true;
    WindowShowState showState = WindowShowState::Normal;
};

// The layout part of the exit sequence. The geometry is stored only for an active window in normal
// state (WindowState 1); any other window is stored as maximised (2) with its old geometry kept, so
// the next start opens maximised. Column widths are stored for panes that do not size their
// columns automatically. "Version" is written here too: it marks the file as written by a run.
bool SaveWindowLayout(IniFile& file, const WindowLayout& current, const WindowCloseState& close,
                      bool localAutoSize, bool remoteAutoSize);

}  // namespace quillon
