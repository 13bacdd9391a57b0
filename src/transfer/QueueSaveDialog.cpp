/*
 * Builds the save dialog's starting state from the main window's session and sends the save to the
 * matching writer. The dial-up list is always filled and no dial entry is chosen. Host fields are
 * filled and the site-queue format chosen only when connected or connecting. SaveQueueFromDialog
 * picks the writer by withHostData.
 */
#include "transfer/QueueSaveDialog.h"

#include "transfer/DialUp.h"
#include "transfer/QueueFile.h"

namespace quillon {

TQueueSaveDialogState InitialQueueSaveDialog(const TQueueSaveSource& source) {
    TQueueSaveDialogState state;
    state.dialEntries = DialUpEntryNames();
    state.host.dialEntry = kNoDialEntry;
    if (!source.connectedOrConnecting) return state;
    state.hostFieldsEnabled = true;
    state.withHostData = true;
    state.host.host = source.host;
    state.host.port = source.port;
    // When anonymous is ticked, neither the user nor the password is copied.
    if (source.user.empty() || source.user == "anonymous") {
        state.host.anonymous = true;
    } else {
        state.host.user = source.user;
        state.host.password = source.password;
    }
    return state;
}

bool SaveQueueFromDialog(const TQueueSaveDialogState& state, const std::string& path,
                         const std::vector<TQueueEntry>& entries, std::string& errorText) {
    if (state.withHostData) return SaveSiteQueue(path, state.host, entries, errorText);
    return SaveQueueFile(path, entries, errorText);
}

}  // namespace quillon
