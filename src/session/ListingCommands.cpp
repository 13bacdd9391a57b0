/*
 * Read-only helpers over the remote pane and its cached listing, for copying addresses and saving
 * or printing listings.
 */
#include "session/MainForm.h"
#include "ui/ListingOutput.h"

namespace quillon {

bool TfrmMain::HasRemoteRowChosen() const {
    for (std::size_t row : panes_.RemoteView.SelectedIndexes())
        if (panes_.RemoteView.Row(row).ImageIndex != kImageParent) return true;
    return false;
}

std::string TfrmMain::CopyUrlText(long fileRow) const {
    const TQuillListView& view = panes_.RemoteView;
    // Any row outside the view, -1 included, gives the directory's address.
    if (fileRow < 0 || fileRow >= static_cast<long>(view.Count()))
        return quillon::CopyUrlText(Fields.server, Fields.port, remoteDirectory_);
    const std::string& name = view.Row(static_cast<std::size_t>(fileRow)).Caption;
    return quillon::CopyUrlText(Fields.server, Fields.port, remoteDirectory_, &name);
}

std::vector<std::string> TfrmMain::LastListing() {
    if (remoteDirectory_.empty()) return {};
    // A directory the cache does not hold also yields no lines.
    return panes_.ListingCache.Read(remoteDirectory_).value_or(std::vector<std::string>{});
}

std::string TfrmMain::ListingHeader(bool printed) const {
    const DateTime now = SystemClock().Now();
    return printed ? PrintedHeaderLine(now, FTP.FtpServer, remoteDirectory_)
                   : ListingHeaderLine(now, FTP.FtpServer, remoteDirectory_);
}

}  // namespace quillon
