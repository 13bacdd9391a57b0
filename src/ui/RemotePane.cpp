/*
 * Turns parsed FTP listing entries into remote pane rows and runs the listing cycle on the shared
 * view, cache and parser. BeginListing moves the current rows aside and opens an update, and
 * AddListingLine is then called once per server line. Either FinishListing or AbandonListing
 * closes the update, settles the cache entry, sets CurrentPath and adds the parent row.
 * ShowFromCache refills the rows by replaying cached lines through AddListingLine. Counts, PathBox
 * and CurrentPath are kept here alongside the view's rows.
 */
#include "ui/RemotePane.h"

#include "platform/NameMask.h"
#include "platform/Paths.h"
#include "platform/SizeText.h"

namespace quillon {

std::string RemoteSizeText(std::string_view sizeText, const LocaleFormats& fmt) {
    // The raw size text is read as a number and written back with the locale's thousands
    // separator.
    return FormatThousands(SizeTextToNumber(sizeText), fmt);
}

std::string AttributeText(std::string_view rawLine) {
    // Takes the first space-separated field, such as a ten-character permission string like
    // "drwxr-xr-x"; a field of any other length gives no attribute text.
    const std::string_view field = rawLine.substr(0, rawLine.find(' '));
    return field.size() == 10 ? std::string(field) : std::string();
}

std::optional<TPaneRow> RemoteRow(const TListingEntry& entry, std::string_view rawLine,
                                  const TRemoteRowRules& rules, const LocaleFormats& fmt) {
    if (entry.Name == "." || entry.Name == "..") return std::nullopt;
    const bool passesFilter = MatchesMask(entry.Name, rules.FilterMask, MaskCase::Insensitive) ||
                              (entry.IsDir && !rules.FilterDirectories);
    // Links appear only with ShowLinks, and while a transfer runs only when GetLink is off.
    const bool linkShown =
        !entry.IsLink || (rules.ShowLinks && (!rules.TransferRunning || !rules.GetLink));
    if (!passesFilter || !linkShown) return std::nullopt;

    TPaneRow row;
    row.Caption = entry.Name;
    row.SizeText = RemoteSizeText(entry.SizeText, fmt);
    row.DateText = entry.DateText;
    row.AttrText = AttributeText(rawLine);
    if (entry.IsDir) {
        // Folder wins over link; a link becomes a file row when ResolveFile is set, otherwise a
        // link row, which neither count includes.
        row.ImageIndex = kImageFolder;
    } else if (!entry.IsLink || rules.ResolveFile) {
        row.ImageIndex = kImageFile;
    } else {
        row.ImageIndex = kImageLink;
    }
    return row;
}

TRemoteRefresh ChooseRemoteRefresh(bool cached, bool stateAllowsCache) {
    if (!cached) return TRemoteRefresh::ListFromServer;
    return stateAllowsCache ? TRemoteRefresh::ShowFromCache : TRemoteRefresh::DropAndList;
}

TRemotePane::TRemotePane(TQuillListView& view, TListingCache& cache, TListingParser& parser,
                         const LocaleFormats* fmt)
    : view_(view), cache_(cache), parser_(parser), fmt_(fmt) {}

void TRemotePane::ClearRows() {
    view_.BeginUpdate();
    view_.Clear();
    // Opens an update and leaves it open; Clear closes it right away, and other callers close it
    // later.
    Counts = {};
}

void TRemotePane::Clear() {
    listed_ = false;
    // A partly written cache entry is dropped, so it cannot be read back as a listing.
    cache_.AbandonWriting();
    ClearRows();
    view_.EndUpdate();
}

void TRemotePane::ShowUnlisted(std::string_view path) {
    Clear();
    CurrentPath = path;
    RebuildRemotePathBox(PathBox, path);
}

void TRemotePane::BeginListing(std::string_view path, bool mayCache) {
    listed_ = false;
    view_.BeginUpdate();
    // The old rows, counts and path are kept so AbandonListing can put them back when the listing
    // fails.
    before_ = {view_.TakeRows(), Counts, CurrentPath};
    Counts = {};
    listingPath_ = path;
    // Writes a cache entry only when caching is allowed and none exists for the path, so an
    // existing entry is not overwritten.
    if (mayCache && !cache_.Contains(path)) cache_.BeginWriting(path);
}

bool TRemotePane::AddListingLine(TFTPServerType type, std::string_view line,
                                 const TRemoteRowRules& rules) {
    // Lines the parser rejects are neither cached nor shown; true means the line was an entry,
    // even if the rules filter it out.
    if (!parser_.ParseListingLine(type, line, entry_)) return false;
    // Cached before filtering, so a later ShowFromCache applies the rules in force at that time.
    cache_.WriteLine(line);
    if (OnEntryListed) OnEntryListed(entry_);
    auto row = RemoteRow(entry_, line, rules, Formats());
    if (!row) return true;
    if (row->ImageIndex == kImageFolder) ++Counts.Folders;
    // Link rows are counted in neither total.
    if (row->ImageIndex == kImageFile) ++Counts.Files;
    view_.AddRow(std::move(*row));
    return true;
}

void TRemotePane::FinishListing(std::string& initialDirectory, bool transferRunning,
                                bool lastCommandSucceeded) {
    // A listing that failed part way would later be shown from the cache as if it were complete.
    if (lastCommandSucceeded) {
        cache_.EndWriting();
    } else {
        cache_.AbandonWriting();
    }
    // An empty initial directory means the root.
    if (initialDirectory.empty())
        initialDirectory.assign(1, '/');  // gcc 12 -Wrestrict false positive on "/"
    CurrentPath = IncludeTrailingSeparator(initialDirectory);
    // Only a successful listing marks the pane as listed.
    listed_ = lastCommandSucceeded;
    // A box already filled keeps its items and only moves the selection, which becomes -1 when the
    // path is not among them.
    if (!PathBox.Items.empty()) {
        PathBox.Select(CurrentPath);
    } else {
        RebuildRemotePathBox(PathBox, CurrentPath);
    }
    if (!transferRunning && CurrentPath.size() > 1 && lastCommandSucceeded) {
        // Never added on failure, during a transfer or at the root.
        view_.InsertRow(0, TPaneRow{"..", "", "", "", kImageParent});
    }
    view_.Resort(Formats());
    view_.EndUpdate();
    // Releases the saved rows once the listing is settled.
    before_ = {};
}

void TRemotePane::AbandonListing(std::string& initialDirectory, bool transferRunning) {
    // Restores only when the saved rows belong to the path being listed. Example: a failed refresh
    // of "/pub/" brings back the old "/pub/" rows, while a failed change to another directory
    // keeps whatever rows arrived.
    if (before_.path == listingPath_) {
        view_.RestoreRows(std::move(before_.rows));
        Counts = before_.counts;
    }
    FinishListing(initialDirectory, transferRunning, false);
}

bool TRemotePane::ShowFromCache(std::string_view path, TFTPServerType type,
                                const TRemoteRowRules& rules, std::vector<std::string>& listing) {
    // Ends any cache entry being written before the replay starts.
    cache_.AbandonWriting();
    auto lines = cache_.Read(path);
    // A path not in the cache leaves the pane untouched and returns false, so the caller can list
    // from the server.
    if (!lines) return false;
    ClearRows();
    listing.clear();
    for (auto& line : *lines) {
        AddListingLine(type, line, rules);
        // AddListingLine's result is ignored, so a cached line it rejects still goes into listing.
        listing.push_back(std::move(line));
    }
    return true;
}

}  // namespace quillon
