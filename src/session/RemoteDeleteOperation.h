#pragma once
// Deleting the selected rows of the remote pane, folders with everything in them. Files go first,
// one DELE each; a folder is entered and listed, its files join the files to delete and its
// folders the folders to visit; once nothing is left to visit, the visited folders are removed
// deepest first, from the folder the deletion started in. A link is deleted as the link itself and
// never entered, so nothing outside the selected trees is touched; a listed name that is not a
// plain name ("." , "..", anything with "/") is left alone with a log line.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "listing/Parser.h"
#include "session/Operation.h"

namespace quillon {

class TfrmMain;

// A row of the selection or of a listed folder, by what the deletion does with it.
struct TDeleteCandidate {
    std::string name;
    bool folder = false;  // a real folder: entered and removed; a link to one is not
};

// What to delete of one folder's listed entries (full paths): files and links, folders to enter.
// Names the skip list keeps, and names that are not plain names, go to kept with the log line.
struct TDeleteSorting {
    std::vector<std::string> files, folders, kept;
};
TDeleteSorting SortForDeletion(const std::string& folder, const std::vector<TListingEntry>& entries,
                               const std::function<bool(const std::string& name)>& keep);

class TRemoteDeleteOperation final : public TOperation {
  public:
    TRemoteDeleteOperation(TfrmMain& main, std::vector<TDeleteCandidate> selection)
        : main_(main), selection_(std::move(selection)) {}
    ~TRemoteDeleteOperation() override;
    const char* Name() const override { return "delete"; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    void Cancel() override;

  private:
    enum class TPhase : unsigned char { Deleting, Entering, Listing, Returning, Removing, Ending };
    void Step();
    void FolderListed(bool listed);
    void RemoveLast();
    void Stop();
    void Finish();
    bool Kept(const std::string& name) const;
    void LogKept(const std::vector<std::string>& lines);
    void CountFailure();

    TfrmMain& main_;
    std::vector<TDeleteCandidate> selection_;
    std::string base_;
    std::deque<std::string> files_, toVisit_;
    std::vector<std::string> toRemove_;
    std::vector<TListingEntry> listed_;
    TPhase phase_ = TPhase::Deleting;
    bool aborting_ = false;
    int failures_ = 0;
};

}  // namespace quillon
