// The controller's part of a queue run: starting one, preparing the head entry's transfer (skip
// rules, duplicates, names), expanding a listed folder into entries, the bookkeeping of a file's
// end and the run's close. The run's order of steps is its operations' (QueueRunOperation.cpp).
#include <sys/stat.h>

#include <algorithm>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/ConnectOperation.h"
#include "session/MainForm.h"
#include "session/QueueRunOperation.h"
#include "session/StatusTexts.h"
#include "transfer/DuplicateRule.h"
#include "transfer/FolderExpansion.h"
#include "transfer/PreserveDate.h"
#include "transfer/QueueMenuState.h"
#include "transfer/QueueTotals.h"
#include "transfer/RenameRules.h"
#include "transfer/RestartFile.h"
#include "transfer/SafeNames.h"
#include "transfer/SkipRules.h"
#include "transfer/TransferLog.h"
#include "transfer/TransferMode.h"
#include "ui/LocalPane.h"

namespace quillon {

namespace {

// The row of a pane with that name (letter case ignored), or null.
const TPaneRow* RowNamed(const TQuillListView& view, const std::string& name) {
    const std::string wanted = LowerCaseAscii(name);
    for (size_t i = 0; i < view.Count(); ++i)
        if (LowerCaseAscii(view.Row(i).Caption) == wanted) return &view.Row(i);
    return nullptr;
}

// A local file's date as the local pane shows it; empty when it cannot be read.
std::string LocalDateText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return FormatDateTime(LocalDateTime(st.st_mtime));
}

// The rows of a listed folder as the expansion of a folder entry takes them.
std::vector<TFolderRow> FolderRows(const TQuillListView& view) {
    std::vector<TFolderRow> rows;
    for (size_t i = 0; i < view.Count(); ++i) {
        const TPaneRow& row = view.Row(i);
        if (row.Caption != "..")
            rows.push_back({row.Caption, row.SizeText, row.ImageIndex == kImageFolder});
    }
    return rows;
}

}  // namespace

void TfrmMain::StartQueueRun(TOperationDone done) {
    if (!CanStartQueue(queue_.Count(), Connected(), State == ssIdle || State == ssLoggedIn))
        return Refuse(done, "the queue cannot be run now");
    RunQueue(false, std::move(done));
}

void TfrmMain::RunQueue(bool resumed, TOperationDone done) {
    RunOperation(std::make_unique<TQueueRunOperation>(*this, resumed), std::move(done));
}

void TfrmMain::HaltCommand() {
    haltRequested_ = ui_.ShowMessage(MessageKind::Confirmation, "当前文件结束后停止传输吗 ?",
                                     MessageButtons::YesNo) == DialogResult::Yes;
    ui_.StateChanged();
}

void TfrmMain::ManualDownload(TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    const std::optional<std::string> path = ui_.InputBox("手动下载", "输入文件名", "");
    if (!path || path->empty()) return Report(done, TOperationResult::Cancelled());
    const std::string name(ExtractFileName(*path));
    if (!IsPlainName(name)) {
        LogLine(UnsafeNameLine(*path), lcError);
        return Refuse(done, UnsafeNameLine(*path));
    }
    RunOperation(std::make_unique<TDirectDownloadOperation>(*this, localDirectory_ + name, *path,
                                                            false, "0"),
                 std::move(done));
}

void TfrmMain::ConnectAndRunQueue(TOperationDone done) {
    if (pendingAction_ != paResumeQueue) pendingAction_ = paSendQueue;
    RunOperation(std::make_unique<TConnectOperation>(*this, TConnectOperation::TSettings::Prepare),
                 std::move(done));
}

void TfrmMain::StartRun(bool resumed) {
    remoteBase_ = IncludeTrailingSeparator(remoteDirectory_.empty() ? "/" : remoteDirectory_);
    localBase_ = localDirectory_;
    moveAfterUpload_ = false;
    duplicateAnswer_ = 0;
    // A batch resumed on a new connection is the same run: what failed before still failed.
    if (!resumed) {
        runFailures_ = 0;
        failedFiles_.clear();
        skippedExisting_.clear();
    }
    EntryStarting();
    haltRequested_ = false;
    ShowTransferDisplay();
}

std::string TfrmMain::FailuresText() const {
    return std::to_string(runFailures_) + " 个文件传输失败.";
}

std::vector<std::string> TfrmMain::FailedFiles() const {
    std::vector<std::string> paths;
    for (const TFailedFile& failed : failedFiles_) paths.push_back(failed.path);
    return paths;
}

void TfrmMain::EntryStarting() {
    entryRefusal_.clear();
    entryError_.clear();
}

std::string TfrmMain::EntryFailureReason() const {
    return entryRefusal_.empty() ? entryError_ : entryRefusal_;
}

void TfrmMain::CountFailure(const std::string& remotePath, bool requeueable) {
    ++runFailures_;
    TFailedFile failed;
    failed.path = remotePath.empty() || remotePath[0] == '/'
                      ? remotePath
                      : IncludeTrailingSeparator(remoteDirectory_) + remotePath;
    failed.reason = EntryFailureReason();
    if (requeueable && FileOutsideQueue())
        failed.entry = TQueueEntry{qkFileDownload, failed.path, "", FTP.LocalFile};
    else if (requeueable && !queue_.Empty())
        failed.entry = queue_[0];
    failedFiles_.push_back(std::move(failed));
}

bool TfrmMain::RunActive() const {
    return operations_.Find<TRunOperation>() != nullptr;
}

bool TfrmMain::CanRequeueFailedFiles() const {
    return !RunActive() && std::any_of(failedFiles_.begin(), failedFiles_.end(),
                                       [](const TFailedFile& failed) { return failed.entry; });
}

void TfrmMain::RequeueFailedFiles() {
    if (!CanRequeueFailedFiles()) return;
    // Each goes back once: a second command would queue it twice.
    for (TFailedFile& failed : failedFiles_)
        if (failed.entry) Enqueue(*std::exchange(failed.entry, std::nullopt));
    ui_.StateChanged();
}

void TfrmMain::NoteSkippedExisting(bool upload, std::int64_t targetSize) {
    TSkippedFile skipped;
    skipped.remotePath = IncludeTrailingSeparator(remoteDirectory_) + FTP.RemoteFile;
    skipped.localPath = FTP.LocalFile;
    (upload ? skipped.remoteSize : skipped.localSize) = targetSize;
    (upload ? skipped.localSize : skipped.remoteSize) = currentFileSize_;
    skipped.sameSize = targetSize == currentFileSize_ || FTP.TransferMode == AsciiTransfer;
    skippedExisting_.push_back(std::move(skipped));
}

void TfrmMain::KeepRestartFileCurrent() {
    // A crash, a kill or a power cut must not lose the batch: the restart file follows the run
    // against a stored site. It is rewritten (and synced) at most once a second, so a run of many
    // small files does not pay a file write per file; what a crash leaves is at most a second
    // behind, and files done in that second are found whole and resumed as such.
    if (!settingsFile_ || currentSite_.empty()) return;
    if (restartWriteTimer_ != 0) {
        restartFileStale_ = true;
        return;
    }
    WriteRestartFile();
    restartWriteTimer_ = loop_.SingleShot(1000, [this] {
        restartWriteTimer_ = 0;
        if (std::exchange(restartFileStale_, false) && TransferInProgress())
            KeepRestartFileCurrent();
    });
}

void TfrmMain::StopRestartFileWrites() {
    if (restartWriteTimer_ != 0) loop_.KillTimer(std::exchange(restartWriteTimer_, 0));
    restartFileStale_ = false;
}

void TfrmMain::RemoveHead() {
    if (!queue_.Empty()) queue_.RemoveFirst();
    ui_.QueueChanged();
}

void TfrmMain::SkipHead(const std::string& word, const std::string& text) {
    LogLine(SkipEntryLine(word, text), lcNormal);
    RemoveHead();
}

bool TfrmMain::SkippedFolder(const TQueueEntry& entry) {
    const std::string folderName(ExtractFileName(ExcludeTrailingSlash(entry.Target)));
    if (!settings_.skipDirectories || !CheckSkip(settings_, folderName)) return false;
    SkipHead("目录", entry.Target);
    return true;
}

void TfrmMain::ExpandRemoteFolder() {
    const TQueueEntry folder = queue_[0];
    const std::vector<TFolderRow> rows = FolderRows(panes_.RemoteView);
    RemoveHead();
    std::string error;
    if (!rows.empty() || !settings_.skipDir) CreateDirectories(folder.Target, 0755, error);
    if (!error.empty()) LogLine(error, lcError);
    if (!rows.empty()) {
        localDirectory_ = IncludeTrailingSeparator(folder.Target);
        RefreshLocal();
    }
    TQueueAddition addition = ExpandFolder(folder, rows);
    LogQueueLines(addition.log);
    queue_.InsertAtHead(addition.entries);
}

std::vector<TFolderRow> TfrmMain::LocalFolderRows(const std::string& folder) const {
    // The rows the local pane would show of the folder, under the same filter.
    TLocalFillRules rules;
    rules.FilterMask = sessionOptions_.localFilter;
    rules.FilterDirectories = panes_.RemoteRules.FilterDirectories;
    TQuillListView rows;
    AddLocalRows(rows, folder, EnumerateDirectory(folder), rules);
    return FolderRows(rows);
}

void TfrmMain::ExpandLocalFolder(const std::vector<TFolderRow>& rows) {
    const TQueueEntry folder = queue_[0];
    RemoveHead();
    TQueueEntry here = folder;
    here.Source = IncludeTrailingSeparator(folder.Source);
    here.Target = IncludeTrailingSeparator(remoteDirectory_);
    TQueueAddition addition = ExpandFolder(here, rows);
    LogQueueLines(addition.log);
    queue_.InsertAtHead(addition.entries);
}

TEntryStart TfrmMain::ResolveDuplicate(bool upload, std::int64_t targetSize,
                                       const std::string& targetDate, bool resumedBatch) {
    // Resuming adds the rest of the source to a shorter target: a target as long as the source
    // has nothing left to come, a longer one is another file. An unknown source size leaves the
    // server to say.
    const bool resumable =
        FTP.ResumeSupported && (currentFileSize_ <= 0 || targetSize < currentFileSize_);
    TDuplicateInput input;
    input.mode = upload ? settings_.uploadMode : settings_.resumeMode;
    input.answerForAll = duplicateAnswer_;
    input.resumingBatch = resumedBatch;
    input.resumeSupported = resumable;
    input.scriptRunning = ScriptRunning();
    input.targetSize = targetSize;
    input.sourceSize = currentFileSize_;
    const std::string name = upload ? FTP.RemoteFile : std::string(ExtractFileName(FTP.LocalFile));
    TDuplicateAction action = DuplicateAction(input);
    if (action == TDuplicateAction::Ask) {
        TDuplicateFacts facts;
        facts.upload = upload;
        facts.name = name;
        // A download's source is the listed row, with its date; an upload's the local file.
        const TPaneRow* listed = upload ? nullptr : RowNamed(panes_.RemoteView, FTP.RemoteFile);
        facts.sourceLine =
            DuplicateFileLine(!upload, FormatThousands(currentFileSize_),
                              listed ? listed->DateText : LocalDateText(FTP.LocalFile));
        facts.targetLine = DuplicateFileLine(upload, FormatThousands(targetSize),
                                             upload ? targetDate : LocalDateText(FTP.LocalFile));
        facts.renameFrom = upload ? FTP.RemoteFile : FTP.LocalFile;
        facts.resumeSupported = resumable;
        facts.countdown = settings_.dialogTimer;
        std::string newName;
        const TDuplicateChoice choice = ui_.AskDuplicate(facts, newName);
        if (int all = AnswerForAll(choice)) duplicateAnswer_ = all;
        switch (choice) {
            case TDuplicateChoice::Cancel:
                return TEntryStart::RunCancelled;
            case TDuplicateChoice::Skip:
            case TDuplicateChoice::SkipAll:
                action = TDuplicateAction::Skip;
                break;
            case TDuplicateChoice::Resume:
                // Where nothing can be resumed (the dialog offers no resume then, but an answer
                // given beforehand may say so), the target is left as it is.
                action = resumable ? TDuplicateAction::Resume : TDuplicateAction::Skip;
                break;
            case TDuplicateChoice::Rename:
                (upload ? FTP.RemoteFile : FTP.LocalFile) = newName;
                action = TDuplicateAction::Overwrite;
                break;
            default:
                action = TDuplicateAction::Overwrite;
                break;
        }
    }
    if (action == TDuplicateAction::Skip) {
        NoteSkippedExisting(upload, targetSize);
        SkipHead("文件", FTP.RemoteFile);
        return TEntryStart::Skipped;
    }
    FTP.ResumePos = action == TDuplicateAction::Resume ? targetSize : 0;
    return TEntryStart::Started;
}

TEntryStart TfrmMain::DownloadHead(bool resumedBatch) {
    const TQueueEntry entry = queue_[0];
    const std::string localFolder = ExtractFileDir(entry.Target);
    if (localFolder != localDirectory_) {
        std::string error;
        if (!DirectoryExists(localFolder)) CreateDirectories(localFolder, 0755, error);
        localDirectory_ = localFolder;
        RefreshLocal();
    }
    FTP.RemoteFile = std::string(ExtractFileName(entry.Source));
    // The name the file is written under is decided here, once: the duplicate rule, the free
    // space and the question look at the file that would really be overwritten.
    FTP.LocalFile = TFTPclient::SafeLocalName(ApplyNameCase(
        ApplyRenameRules(entry.Target, false, settings_.renameRules, sessionOptions_.renameRules),
        settings_.forceLowerCase));
    bool sizeFromEntry = !entry.SizeText.empty();
    currentFileSize_ = QueueSizeTextToNumber(entry.SizeText);
    if (!sizeFromEntry) {
        const TPaneRow* row = RowNamed(panes_.RemoteView, FTP.RemoteFile);
        currentFileSize_ = row ? QueueSizeTextToNumber(row->SizeText) : 0;
        sizeOutsideQueue_ = currentFileSize_;
    }
    if ((settings_.skipNull && currentFileSize_ == 0 && sizeFromEntry) ||
        CheckSkip(settings_, std::string(ExtractFileName(entry.Target)))) {
        SkipHead("文件", FTP.RemoteFile);
        return TEntryStart::Skipped;
    }
    SetTransferModeFor(FTP, entry.Target, transferModeText_, settings_);
    bool resume = false;
    if (FileExists(FTP.LocalFile) && duplicateAnswer_ != 2) {
        const TEntryStart answer =
            ResolveDuplicate(false, TFTPclient::LocalFileSize(FTP.LocalFile), "", resumedBatch);
        if (answer != TEntryStart::Started) return answer;
        resume = FTP.ResumePos > 0;
    }
    if (settings_.freeSpace) {
        const std::int64_t needed = currentFileSize_ - TFTPclient::LocalFileSize(FTP.LocalFile);
        const std::int64_t free = FreeDiskSpace(localDirectory_);
        if (free >= 0 && free < needed &&
            ui_.ShowMessage(MessageKind::Error, "没有足够的内存来下载当前文件. 无论如何都要继续 ?",
                            MessageButtons::YesNo) != DialogResult::Yes)
            return TEntryStart::RunCancelled;
    }
    ui_.SetStatusPanel(0, (resume ? "续传:" : "接收:") + FTP.RemoteFile);
    fileStartTime_ = FormatDateTime(SystemClock().Now());
    FTP.GetFile(resume, ScriptRunning(),
                static_cast<std::int32_t>(std::min<std::int64_t>(currentFileSize_, INT32_MAX)));
    return TEntryStart::Started;
}

TEntryStart TfrmMain::UploadHead(bool resumedBatch) {
    const TQueueEntry entry = queue_[0];
    const std::string name(ExtractFileName(entry.Target));
    FTP.LocalFile = entry.Source;
    if (ExtractFileDir(entry.Source) != localDirectory_) {
        localDirectory_ = ExtractFileDir(entry.Source);
        RefreshLocal();
    }
    // An entry that does not state its size has the local file's: only a file known to be empty
    // is skipped as empty.
    currentFileSize_ = entry.SizeText.empty() ? TFTPclient::LocalFileSize(entry.Source)
                                              : QueueSizeTextToNumber(entry.SizeText);
    if (entry.SizeText.empty()) sizeOutsideQueue_ = currentFileSize_;
    FTP.ResumePos = 0;
    FTP.RemoteFile = name;
    if ((settings_.skipNull && currentFileSize_ == 0) || CheckSkip(settings_, name)) {
        SkipHead("文件", name);
        return TEntryStart::Skipped;
    }
    // Before the duplicate rule: a text file's sizes differ by its line ends.
    SetTransferModeFor(FTP, FTP.LocalFile, transferModeText_, settings_);
    if (const TPaneRow* row = RowNamed(panes_.RemoteView, name); row && duplicateAnswer_ != 2) {
        currentFileSize_ = TFTPclient::LocalFileSize(FTP.LocalFile);
        const TEntryStart answer = ResolveDuplicate(true, QueueSizeTextToNumber(row->SizeText),
                                                    row->DateText, resumedBatch);
        if (answer != TEntryStart::Started) return answer;
    }
    ui_.SetStatusPanel(0, "发送:" + name);
    FTP.RemoteFile = ApplyNameCase(
        ApplyRenameRules(FTP.RemoteFile, true, settings_.renameRules, sessionOptions_.renameRules),
        settings_.forceLowerCase);
    fileStartTime_ = FormatDateTime(SystemClock().Now());
    FTP.PutFile(ScriptRunning());
    return TEntryStart::Started;
}

void TfrmMain::LogTransfer(bool upload, bool complete) {
    const std::string& path = settings_.transferLogFile;
    if (path.empty() || path == transferLogGivenUp_) return;
    TTransferLog log(path);
    log.Append({upload, FTP.RemoteFile, FTP.BytesTransferred, FTP.LocalHost(), FTP.FtpServer,
                fileStartTime_, FTP.ElapsedMs, complete});
    if (!log.Enabled()) transferLogGivenUp_ = path;
}

bool TfrmMain::DownloadCameShort() {
    // A text transfer changes line ends on the way, so its byte count says nothing.
    if (currentFileSize_ <= 0 || FTP.TransferMode == AsciiTransfer) return false;
    const std::int64_t received = TFTPclient::LocalFileSize(FTP.LocalFile);
    if (received >= currentFileSize_) return false;
    LogLine("错误: 文件不完整 (" + FormatThousands(received) + " / " +
                FormatThousands(currentFileSize_) + " 字节): " + FTP.LocalFile,
            lcError);
    return true;
}

TFileEnd TfrmMain::FileEnded(bool upload, bool transferred) {
    if (!upload && FTP.ResumeRefused())
        LogLine("错误: 服务器拒绝续传, 本地文件保持不变: " + FTP.LocalFile, lcError);
    const bool complete = transferred && (upload || !DownloadCameShort());
    LogTransfer(upload, complete);
    // An aborted file stays queued for a later run.
    if (!complete) CountFailure(FTP.RemoteFile, State == (upload ? ssSending : ssReceiving));
    if (State != (upload ? ssSending : ssReceiving)) return TFileEnd::Aborted;
    if (!complete) return TFileEnd::Failed;
    if (!currentSite_.empty() && sites_)
        sites_->RecordTransfer(currentSite_,
                               upload ? TransferDirection::Upload : TransferDirection::Download,
                               FTP.BytesTransferred);
    if (!upload && settings_.preserveDate) {
        if (const TPaneRow* row = RowNamed(panes_.RemoteView, FTP.RemoteFile))
            PreserveRemoteDate(FTP.LocalFile, row->DateText);
    }
    // Only a file the server confirmed is taken away from its source.
    if (upload && moveAfterUpload_ && FTP.Success()) quillon::DeleteFile(FTP.LocalFile);
    return TFileEnd::Done;
}

bool TfrmMain::RunEndsAwayFromBase() const {
    return IncludeTrailingSeparator(remoteDirectory_) != remoteBase_;
}

void TfrmMain::CloseRun() {
    pendingAction_ = paNone;
    HideTransferDisplay();
    StopRestartFileWrites();
    // The statistics of the run's last files wait in memory (they are written at most once a
    // second); the run's end is when they reach the disk.
    if (sites_) sites_->FlushStats();
    // The batch ended here, not by a crash or the program's end: nothing to restart. A batch
    // halted or cancelled with entries left keeps exactly those, whatever the throttle held back.
    if (queue_.Empty()) {
        DropRestartFile();
    } else if (settingsFile_ && !currentSite_.empty()) {
        WriteRestartFile();
    }
    ui_.SetApplicationTitle(displayName_.empty() ? kProgramTitle : displayName_);
    if (settings_.transferSound != 0) ui_.PlaySound(settings_.transferSound, settings_.transferWav);
    if (runFailures_ > 0) LogLine(FailuresText(), lcError);
    // Which files, and why: the queue no longer shows them.
    for (const TFailedFile& failed : failedFiles_)
        LogLine(FailedFileLine(failed.path, failed.reason), lcError);
    if (!localBase_.empty()) localDirectory_ = localBase_;
    RefreshLocal();
}

}  // namespace quillon
