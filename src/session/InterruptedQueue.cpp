// A batch the program's end interrupted: kept in the restart file at the end, offered again at
// the next start. The file and its rules live in the transfer layer; here they meet the session
// (which site, is a run active) and the person at the screen.
#include <utility>

#include "platform/IniFile.h"
#include "session/ConnectOperation.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "transfer/RestartFile.h"

namespace quillon {

namespace {

constexpr const char* kForeignBatchLine =
    "一批未完成的传输保存在队列数据文件中, 等待恢复; 这次传输不写入该文件, 以免覆盖它.";

TRestartAnswer RestartAnswerOf(DialogResult result) {
    switch (result) {
        case DialogResult::Yes:
            return TRestartAnswer::Yes;
        case DialogResult::No:
            return TRestartAnswer::No;
        default:
            return TRestartAnswer::Cancel;
    }
}

}  // namespace

void TfrmMain::AskAboutInterruptedQueue(TOperationDone done) {
    if (!settingsFile_) return Refuse(done, "no settings file");
    // Read first: answering erases the key.
    const std::string site = settingsFile_->ReadString("Queue", "Site", "");
    const std::optional<std::string> question =
        RestartQuestionAtStartup(dataDirectory_, *settingsFile_);
    if (!question) return Refuse(done, "no interrupted batch");
    const TRestartAnswer answer = RestartAnswerOf(
        ui_.ShowMessage(MessageKind::Confirmation, *question, MessageButtons::YesNoCancel));
    TQueueLog log;
    const TRestartOutcome outcome =
        AnswerRestartQuestion(answer, dataDirectory_, *settingsFile_, queue_, log);
    LogQueueLines(log);
    QueueEdited();
    restartFileOwned_ = outcome.keptForResume;
    if (answer != TRestartAnswer::Yes) return Report(done, TOperationResult::Cancelled());
    if (outcome.loadFailed) {
        ui_.ShowMessage(MessageKind::Error, kRestartLoadFailedMessage, MessageButtons::Ok);
        return Refuse(done, kRestartLoadFailedMessage);
    }
    // Loaded without a site to go to: the batch waits in the queue for a connection.
    if (outcome.loaded == 0 || site.empty()) return Report(done, TOperationResult::Success());
    ServerTextEdited(site);
    ui_.FieldsChanged();
    // The batch resumes where it stopped: the pending action keeps the site's own start
    // directory from replacing the batch's.
    pendingAction_ = paResumeQueue;
    FTP.InitialDirectory = outcome.initialDirectory;
    RunOperation(std::make_unique<TConnectOperation>(*this, TConnectOperation::TSettings::Prepare),
                 std::move(done));
}

void TfrmMain::KeepInterruptedQueue() {
    if (!settingsFile_ ||
        !ShouldKeepInterruptedQueue(TransferInProgress(), !currentSite_.empty(), queue_.Count()))
        return;
    WriteRestartFile();
}

void TfrmMain::WriteRestartFile() {
    if (!settingsFile_) return;
    if (!restartFileOwned_) {
        // A batch an earlier program left, not taken back: it waits for its own resume.
        if (RestartFileExists(dataDirectory_)) {
            if (!std::exchange(foreignBatchNoted_, true)) LogLine(kForeignBatchLine, lcNormal);
            return;
        }
        restartFileOwned_ = true;
    }
    std::string error;
    if (!quillon::KeepInterruptedQueue(dataDirectory_, *settingsFile_, currentSite_,
                                       queue_.Entries(), error))
        LogLine(error, lcError);
}

void TfrmMain::DropRestartFile() {
    if (!settingsFile_ || !restartFileOwned_) return;
    DeleteRestartFile(dataDirectory_);
    settingsFile_->EraseSection("Queue");
    restartFileOwned_ = false;
}

}  // namespace quillon
