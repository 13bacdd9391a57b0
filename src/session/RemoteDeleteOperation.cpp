/*
 * Deletes remote selections as a state machine: Step picks the next job (a file to delete, a
 * folder to enter, or the way back before removals), and EngineEvent, chosen by phase_, takes the
 * engine's completion and calls Step again. Entering a folder starts a listing child whose rows
 * OnEntryListed gathers into listed_. ChildEnded sorts those rows into more files and folders.
 * Visited folders collect in toRemove_. Finish returns to base_ and lists it, and the last
 * ChildEnded turns aborting_ and failures_ into the result.
 */
#include "session/RemoteDeleteOperation.h"

#include <memory>

#include "platform/Paths.h"
#include "session/ChangeDirOperation.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "transfer/SkipRules.h"

namespace quillon {

namespace {

// A name a listing may carry that does not name an entry of that folder.
bool PlainName(const std::string& name) {
    // Joined to the folder path, a name with '/' would point elsewhere, and an empty name would
    // point at the folder itself.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

TDeleteSorting SortForDeletion(const std::string& folder, const std::vector<TListingEntry>& entries,
                               const std::function<bool(const std::string& name)>& keep) {
    TDeleteSorting sorting;
    const std::string base = IncludeTrailingSeparator(folder);
    for (const TListingEntry& entry : entries) {
        // '.' and '..' are dropped without a log line; PlainName's other rejects are logged as
        // kept.
        if (entry.Name == "." || entry.Name == "..") continue;
        if (!PlainName(entry.Name)) {
            sorting.kept.push_back("跳过不是文件名的项目: " + base + entry.Name);
        } else if (keep && keep(entry.Name)) {
            sorting.kept.push_back("跳过: " + base + entry.Name);
        } else if (entry.IsDir && !entry.IsLink) {
            sorting.folders.push_back(base + entry.Name);
        } else {
            sorting.files.push_back(base + entry.Name);
        }
    }
    return sorting;
}

TRemoteDeleteOperation::~TRemoteDeleteOperation() {
    // The hook captures this, so it is cleared before the operation goes away.
    main_.panes_.Remote.OnEntryListed = nullptr;
}

bool TRemoteDeleteOperation::Kept(const std::string& name) const {
    return main_.settings_.skipDelete && CheckSkip(main_.settings_, name);
}

void TRemoteDeleteOperation::LogKept(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) main_.LogLine(line, lcNormal);
}

void TRemoteDeleteOperation::Start() {
    TfrmMain& m = main_;
    m.ShowStatus(7);
    m.SetState(ssDeletingTree);
    base_ = m.CurrentRemotePath();
    std::vector<TListingEntry> rows;
    for (const TDeleteCandidate& candidate : selection_) {
        TListingEntry entry;
        entry.Name = candidate.name;
        entry.IsDir = candidate.folder;
        rows.push_back(entry);
    }
    TDeleteSorting sorting =
        SortForDeletion(base_, rows, [this](const std::string& name) { return Kept(name); });
    LogKept(sorting.kept);
    files_.assign(sorting.files.begin(), sorting.files.end());
    toVisit_.assign(sorting.folders.begin(), sorting.folders.end());
    // The question is asked only when a folder is selected and no script runs; any answer but Yes
    // ends as Cancelled before a command is sent.
    if (!toVisit_.empty() && !m.ScriptRunning() &&
        m.ui_.ShowMessage(MessageKind::Warning,
                          "你确定你要删除所选的文件夹吗?  它包含的所有文件和文件夹都将被删除.",
                          MessageButtons::YesNo) != DialogResult::Yes) {
        End(TOperationResult::Cancelled());
        return;
    }
    Step();
}

void TRemoteDeleteOperation::Step() {
    TfrmMain& m = main_;
    if (aborting_) {
        Stop();
        return;
    }
    if (!files_.empty()) {
        phase_ = TPhase::Deleting;
        m.ui_.SetStatusPanel(0, "删除:" + std::string(ExtractFileName(files_.front())));
        m.ui_.SetStatusPanel(1, std::to_string(files_.size()) + " 文件剩余");
        m.FTP.DeleteFile(files_.front());
        return;
    }
    if (!toVisit_.empty()) {
        phase_ = TPhase::Entering;
        // Drops the folder's cached listing so the listing that follows comes from the server.
        m.panes_.ListingCache.Drop(IncludeTrailingSeparator(toVisit_.front()));
        m.FTP.ChangeDir(toVisit_.front());
        return;
    }
    if (!toRemove_.empty()) {
        // A folder cannot be removed while the session is in it or below it.
        phase_ = TPhase::Returning;
        m.SetState(ssRemovingDirs);
        // Example: selecting a, which holds b, gives toRemove_ [base/a, base/a/b], so RemoveDir
        // runs on base/a/b first, then base/a.
        m.FTP.ChangeDir(base_);
        return;
    }
    Finish();
}

void TRemoteDeleteOperation::EngineEvent(TEngineEvent event) {
    TfrmMain& m = main_;
    switch (phase_) {
        case TPhase::Deleting:
            if (event != TEngineEvent::FileDeleted) return;
            // A refused delete counts as a failure, but the next file is still sent.
            if (m.LastCommandRefused()) CountFailure();
            files_.pop_front();
            Step();
            return;
        case TPhase::Entering:
            if (event != TEngineEvent::DirectoryChanged) return;
            if (!m.FTP.Success()) {
                // Neither listed nor removable from here: it stays, with what it holds.
                m.LogLine("无法进入目录: " + toVisit_.front(), lcError);
                CountFailure();
                toVisit_.pop_front();
                Step();
                return;
            }
            if (aborting_) {
                Step();
                return;
            }
            phase_ = TPhase::Listing;
            listed_.clear();
            m.panes_.Remote.OnEntryListed = [this](const TListingEntry& entry) {
                listed_.push_back(entry);
            };
            StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::Always));
            return;
        case TPhase::Returning:
            if (event != TEngineEvent::DirectoryChanged) return;
            if (aborting_) {
                Stop();
                return;
            }
            phase_ = TPhase::Removing;
            RemoveLast();
            return;
        case TPhase::Removing:
            if (event != TEngineEvent::DirectoryRemoved) return;
            if (m.LastCommandRefused()) CountFailure();
            m.panes_.ListingCache.Drop(IncludeTrailingSeparator(toRemove_.back()));
            toRemove_.pop_back();
            // An abort stops removals after the command under way, leaving the remaining folders
            // in place.
            if (aborting_ || toRemove_.empty()) {
                Finish();
                return;
            }
            RemoveLast();
            return;
        case TPhase::Listing:
        case TPhase::Ending:
            return;  // their children hear the engine
    }
}

void TRemoteDeleteOperation::RemoveLast() {
    main_.ui_.SetStatusPanel(0, "删除:" + std::string(ExtractFileName(toRemove_.back())));
    main_.FTP.RemoveDir(toRemove_.back());
}

void TRemoteDeleteOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    // The last child is Finish's change of folder or its listing; an abort outranks failures,
    // which outrank that child's result.
    if (phase_ == TPhase::Ending) {
        End(aborting_ ? TOperationResult::Cancelled()
            : failures_ > 0
                ? TOperationResult::Failure(std::to_string(failures_) + " 个项目未能删除")
                : result);
        return;
    }
    main_.panes_.Remote.OnEntryListed = nullptr;
    // A cancelled listing turns into an abort of the whole deletion.
    if (result.outcome == TOutcome::Cancelled) aborting_ = true;
    if (!result.Ok()) {
        // A folder that could not be listed whole is left as it is: removing it would fail.
        if (!aborting_) {
            main_.LogLine("无法列出目录: " + toVisit_.front(), lcError);
            CountFailure();
        }
        toVisit_.pop_front();
        Step();
        return;
    }
    // A folder is queued for removal only after its listing succeeded. Its contents go behind
    // those already queued, so every queued file is deleted before the next folder is entered.
    const std::string folder = toVisit_.front();
    toVisit_.pop_front();
    toRemove_.push_back(folder);
    TDeleteSorting sorting =
        SortForDeletion(folder, listed_, [this](const std::string& name) { return Kept(name); });
    LogKept(sorting.kept);
    files_.insert(files_.end(), sorting.files.begin(), sorting.files.end());
    toVisit_.insert(toVisit_.end(), sorting.folders.begin(), sorting.folders.end());
    Step();
}

void TRemoteDeleteOperation::Cancel() {
    // The command under way ends by itself; nothing after it is sent.
    aborting_ = true;
    // Nothing is sent to the server here; the next engine completion finds aborting_ set.
    main_.ui_.SetStatusPanel(0, "Aborting");
}

void TRemoteDeleteOperation::Stop() {
    // What is left stays; the session goes back to where the deletion started.
    files_.clear();
    toVisit_.clear();
    toRemove_.clear();
    Finish();
}

void TRemoteDeleteOperation::CountFailure() {
    ++failures_;
}

void TRemoteDeleteOperation::Finish() {
    TfrmMain& m = main_;
    phase_ = TPhase::Ending;
    m.BeginRemoteCommand();
    m.ui_.SetStatusPanel(1, "");
    m.panes_.ListingCache.Drop(base_);
    // The session can be elsewhere, for example after an abort inside a visited folder; if so, the
    // change of folder is the last child.
    if (m.CurrentRemotePath() != base_) {
        // Back to the start folder first; its listing follows the change.
        StartChild(std::make_unique<TChangeDirOperation>(m, TDirectoryMove::To, base_));
        return;
    }
    StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::Always));
}

}  // namespace quillon
