#pragma once
// The two file panes of the main window as the core keeps them: the local and the remote rows,
// the listing cache and parser behind the remote one, the rules that decide which listed entries
// become rows, and which pane was used last. The controller owns one and changes it; front ends
// read it and ask the controller for every change.
#include <cstddef>
#include <vector>

#include "listing/Parser.h"
#include "ui/ListingCache.h"
#include "ui/PaneCounts.h"
#include "ui/PaneModel.h"
#include "ui/RemotePane.h"

namespace quillon {

class TPanes {
  public:
    TPanes();
    TPanes(const TPanes&) = delete;
    TPanes& operator=(const TPanes&) = delete;

    TQuillListView LocalView;
    TQuillListView RemoteView;
    TListingCache ListingCache;
    TListingParser Parser;
    TRemotePane Remote{RemoteView, ListingCache, Parser};
    TRemoteRowRules RemoteRules;
    TPaneCounts LocalCounts;
    // The pane the user worked in last: the pane commands of the Edit menu act on it.
    bool ActiveRemote = false;

    TQuillListView& View(bool remote) { return remote ? RemoteView : LocalView; }
    const TQuillListView& View(bool remote) const { return remote ? RemoteView : LocalView; }
    TQuillListView& Active() { return View(ActiveRemote); }
    const TQuillListView& Active() const { return View(ActiveRemote); }

    // Exactly these rows of a pane are selected afterwards; rows past its end are ignored.
    void SelectOnly(bool remote, const std::vector<std::size_t>& rows);
    // Both panes mix folders and files in one alphabetical order, or keep folders first.
    void SetMixedOrder(bool mixed);
};

}  // namespace quillon
