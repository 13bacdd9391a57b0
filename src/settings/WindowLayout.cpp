/*
 * LoadWindowLayout reads each window and column key of "Setup", falling back to a
 * default-constructed WindowLayout. SaveWindowLayout writes the layout at close inside one batch.
 * It skips the window geometry unless the window is active and shown normally, and it skips the
 * column widths whose side sizes its columns automatically. Keys it skips keep their earlier
 * stored values, which LoadWindowLayout reads back on the next start.
 */
#include "settings/WindowLayout.h"

#include "settings/Settings.h"

namespace quillon {

WindowLayout LoadWindowLayout(const IniFile& file) {
    const WindowLayout d;
    // Both helpers read from "Setup" with a per-key fallback taken from d.
    auto integer = [&file](const char* key, int def) {
        return file.ReadInteger(kSetupSection, key, def);
    };
    auto boolean = [&file](const char* key, bool def) {
        return file.ReadBool(kSetupSection, key, def);
    };
    WindowLayout l;
    l.windowState = integer("WindowState", d.windowState);
    l.top = integer("Top", d.top);
    l.left = integer("Left", d.left);
    l.width = integer("Width", d.width);
    l.height = integer("Height", d.height);
    l.remoteSize = integer("RemoteSize", d.remoteSize);
    l.queueSize = integer("QueueSize", d.queueSize);
    l.serverSize = integer("ServerSize", d.serverSize);
    // A stored zero reads as the default, the same as a missing key.
    if (l.serverSize == 0) l.serverSize = d.serverSize;
    l.queueVisible = boolean("QueueVisible", d.queueVisible);
    l.showToolbar = boolean("ShowToolbar", d.showToolbar);
    l.showInfoPanel = boolean("ShowInfoPanel", d.showInfoPanel);
    l.showLinks = boolean("ShowLinks", d.showLinks);
    l.showQueue = boolean("ShowQueue", d.showQueue);
    l.resolveFile = boolean("ResolveFile", d.resolveFile);
    l.sortLocalColumn = integer("SortLocalColumn", d.sortLocalColumn);
    l.sortLocalAscend = boolean("SortLocalAscend", d.sortLocalAscend);
    l.sortRemoteColumn = integer("SortRemoteColumn", d.sortRemoteColumn);
    l.sortRemoteAscend = boolean("SortRemoteAscend", d.sortRemoteAscend);
    l.localIcon = integer("LocalIcon", d.localIcon);
    l.remoteIcon = integer("RemoteIcon", d.remoteIcon);
    l.localNameWidth = integer("LocalNameWidth", d.localNameWidth);
    l.localSizeWidth = integer("LocalSizeWidth", d.localSizeWidth);
    l.localDateWidth = integer("LocalDateWidth", d.localDateWidth);
    l.remoteNameWidth = integer("RemoteNameWidth", d.remoteNameWidth);
    l.remoteSizeWidth = integer("RemoteSizeWidth", d.remoteSizeWidth);
    l.remoteDateWidth = integer("RemoteDateWidth", d.remoteDateWidth);
    l.remoteAttrWidth = integer("RemoteAttrWidth", d.remoteAttrWidth);
    return l;
}

bool SaveWindowLayout(IniFile& file, const WindowLayout& current, const WindowCloseState& close,
                      bool localAutoSize, bool remoteAutoSize) {
    {
        IniFile::Batch batch(file);
        auto integer = [&file](const char* key, int value) {
            file.WriteInteger(kSetupSection, key, value);
        };
        auto boolean = [&file](const char* key, bool value) {
            file.WriteBool(kSetupSection, key, value);
        };

        // WindowState is written as 2 unless the window is active and in the Normal show state.
        // Only then is it written as 1, and only then are Top, Left, Width and Height written.
        int state = 2;
        if (close.isActiveWindow && close.showState == WindowShowState::Normal) {
            integer("Top", current.top);
            integer("Left", current.left);
            integer("Width", current.width);
            integer("Height", current.height);
            state = 1;
        }
        // Widths are saved only for a side without automatic sizing; otherwise the earlier stored
        // widths stay in the file.
        if (!localAutoSize) {
            integer("LocalNameWidth", current.localNameWidth);
            integer("LocalSizeWidth", current.localSizeWidth);
            integer("LocalDateWidth", current.localDateWidth);
        }
        if (!remoteAutoSize) {
            integer("RemoteNameWidth", current.remoteNameWidth);
            integer("RemoteSizeWidth", current.remoteSizeWidth);
            integer("RemoteDateWidth", current.remoteDateWidth);
            integer("RemoteAttrWidth", current.remoteAttrWidth);
        }
        // Saving the version on each close means the next LoadSettings finds a non-empty "Version"
        // and does not seed the first-run ASCII masks again.
        file.WriteString(kSetupSection, "Version", kProgramVersion);
        integer("WindowState", state);
        integer("RemoteSize", current.remoteSize);
        integer("ServerSize", current.serverSize);
        integer("RemoteIcon", current.remoteIcon);
        integer("LocalIcon", current.localIcon);
        boolean("ShowLinks", current.showLinks);
        boolean("ShowQueue", current.showQueue);
        boolean("ShowToolbar", current.showToolbar);
        boolean("ShowInfoPanel", current.showInfoPanel);
        boolean("QueueVisible", current.queueVisible);
        integer("QueueSize", current.queueSize);
        boolean("ResolveFile", current.resolveFile);
        integer("SortLocalColumn", current.sortLocalColumn);
        boolean("SortLocalAscend", current.sortLocalAscend);
        integer("SortRemoteColumn", current.sortRemoteColumn);
        boolean("SortRemoteAscend", current.sortRemoteAscend);
    }
    // The batch has ended here, so LastError reflects the batched write.
    return file.LastError().empty();
}

}  // namespace quillon
