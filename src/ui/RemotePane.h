#pragma once
// Filling the remote pane from a directory listing, as the lines arrive from the server or from
// the listing cache. The session controller owns the FTP client and the session state; it passes
// in what the rules need (server type, whether a transfer runs, the last command's outcome).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/Parser.h"
#include "platform/Locale.h"
#include "ui/ListingCache.h"
#include "ui/PaneCounts.h"
#include "ui/PaneModel.h"
#include "ui/PathBox.h"

namespace quillon {

// The menu states and settings that decide which listed entries become rows.
struct TRemoteRowRules {
    std::string FilterMask = "*.*";
    bool FilterDirectories = false;  // mnuFilterDirectories: folders are filtered too
    bool ShowLinks = true;           // mnuShowLinks
    bool ResolveFile = false;        // mnuResolveFile: links are shown as files
    bool GetLink = true;             // setting: links are fetched as files by transfers
    bool TransferRunning = false;
};

// The size as shown: the listed size text read as a number, with thousands separators.
std::string RemoteSizeText(std::string_view sizeText, const LocaleFormats& fmt = CurrentLocale());
// The permission column of a raw UNIX line: its first blank-delimited field when it is exactly 10
// characters long, else empty.
std::string AttributeText(std::string_view rawLine);
// The row for one parsed entry, or nullopt when the rules hide it ("." and ".." always).
std::optional<TPaneRow> RemoteRow(const TListingEntry& entry, std::string_view rawLine,
                                  const TRemoteRowRules& rules,
                                  const LocaleFormats& fmt = CurrentLocale());

// What a refresh of the remote pane does with the cache.
enum class TRemoteRefresh { ListFromServer, ShowFromCache, DropAndList };
// stateAllowsCache: the session state is ssBusy, ssReceiving or ssIdle.
TRemoteRefresh ChooseRemoteRefresh(bool cached, bool stateAllowsCache);

class TRemotePane {
  public:
    TRemotePane(TQuillListView& view, TListingCache& cache, TListingParser& parser,
                const LocaleFormats* fmt = nullptr);

    TQuillListView& View() { return view_; }
    // Hears every entry a listing names, whatever the rules show of it (a tree delete must see
    // hidden rows too).
    std::function<void(const TListingEntry& entry)> OnEntryListed;
    TPathBox PathBox;
    TPaneCounts Counts;
    // The current remote path with its trailing separator, set when a listing is finished.
    std::string CurrentPath;
    // The rows are a whole listing of CurrentPath: not a folder left unlisted, a listing under
    // way, given up or failed part way.
    bool Listed() const { return listed_; }

    // Before a LIST: clears the rows and counts; when mayCache (the session state is neither
    // ssSending nor ssDeletingTree) and path has no cache entry yet, the listing is cached.
    void BeginListing(std::string_view path, bool mayCache);
    // Empties the pane without listing anything (the session closed).
    void Clear();
    // Empties the pane of a directory that is not listed (automatic listing is off): the path box
    // still shows where the session is.
    void ShowUnlisted(std::string_view path);
    // One listing line (fiListingLine). False when the line does not parse.
    bool AddListingLine(TFTPServerType type, std::string_view line, const TRemoteRowRules& rules);
    // On OnListingDone, and after showing from the cache. An empty initialDirectory becomes "/".
    // The cache keeps the listing only when it succeeded.
    void FinishListing(std::string& initialDirectory, bool transferRunning,
                       bool lastCommandSucceeded);
    // Finishes a listing that was given up: nothing of it is cached, and a re-listing of the
    // directory the pane showed puts back the rows it had; otherwise what arrived stays.
    void AbandonListing(std::string& initialDirectory, bool transferRunning);
    // Rebuilds the rows from the cached listing of path and puts its lines into listing (the
    // client's Listing). False when path is not cached or its file has gone (the entry is then
    // dropped): list from the server instead. On true, finish as after OnListingDone.
    bool ShowFromCache(std::string_view path, TFTPServerType type, const TRemoteRowRules& rules,
                       std::vector<std::string>& listing);

  private:
    const LocaleFormats& Formats() const { return fmt_ ? *fmt_ : CurrentLocale(); }
    void ClearRows();

    TQuillListView& view_;
    TListingCache& cache_;
    TListingParser& parser_;
    const LocaleFormats* fmt_;
    TListingEntry entry_;
    // What the pane showed when the listing under way began.
    struct TShown {
        TQuillListView::TRows rows;
        TPaneCounts counts;
        std::string path;
    };
    TShown before_;
    std::string listingPath_;
    bool listed_ = false;
};

}  // namespace quillon
