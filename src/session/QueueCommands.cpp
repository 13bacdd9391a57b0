// The queue commands of the controller: what the queue's pop-up menu and the command line do with
// the transfer queue. The queue itself and its files live in the transfer layer; here they meet
// the session (is a run active, which host is connected) and the person at the screen.
#include <algorithm>

#include "platform/Text.h"
#include "session/ApplySite.h"
#include "session/MainForm.h"
#include "session/ServerText.h"
#include "session/StatusTexts.h"
#include "transfer/DialUp.h"
#include "transfer/QueueBuilding.h"
#include "transfer/QueueFile.h"
#include "transfer/QueueFileFormat.h"
#include "transfer/QueueTotals.h"
#include "transfer/SiteQueueFile.h"

namespace quillon {

namespace {

std::string LastError(const TQueueLog& log) {
    for (auto line = log.rbegin(); line != log.rend(); ++line)
        if (line->IsError) return line->Text;
    return {};
}

}  // namespace

void TfrmMain::QueueEdited() {
    ui_.QueueChanged();
}

void TfrmMain::QueueSelect(const std::vector<size_t>& rows) {
    queue_.SelectOnly(rows);
}

void TfrmMain::QueueFilesDropped(const std::vector<std::string>& paths) {
    AddToQueue(QueueFileDrop(paths, Connected() ? remoteDirectory_ : std::string()));
}

void TfrmMain::AddToQueue(const TQueueAddition& addition) {
    LogQueueLines(addition.log);
    for (const TQueueEntry& entry : addition.entries)
        if (auto refusal = queue_.Add(entry)) LogLine(*refusal, lcError);
    QueueEdited();
}

void TfrmMain::Enqueue(const TQueueEntry& entry) {
    if (auto refusal = queue_.Add(entry)) LogLine(*refusal, lcError);
    QueueEdited();
}

QueueMenuState TfrmMain::QueueMenu() const {
    QueueMenuInput input;
    input.entries = queue_.Count();
    input.selectedRows = queue_.SelectedCount();
    input.running = TransferInProgress();
    input.connected = Connected();
    input.idle = State == ssIdle;
    return ComputeQueueMenuState(input);
}

void TfrmMain::QueueDelete() {
    queue_.DeleteSelected(TransferInProgress());
    QueueEdited();
}

void TfrmMain::QueueClear() {
    // The entry in progress stays while a run is active, as with deleting rows.
    if (TransferInProgress() && !queue_.Empty()) {
        std::vector<size_t> rest(queue_.Count());
        for (size_t i = 0; i < rest.size(); ++i) rest[i] = i;
        queue_.SelectOnly(rest);
        queue_.DeleteSelected(true);
    } else {
        queue_.Clear();
    }
    QueueEdited();
}

void TfrmMain::QueueMoveTop() {
    queue_.MoveSelectedToTop(TransferInProgress());
    QueueEdited();
}

void TfrmMain::QueueMoveBottom() {
    queue_.MoveSelectedToBottom(TransferInProgress());
    QueueEdited();
}

bool TfrmMain::QueueDrag(size_t from, size_t onto) {
    if (!queue_.DragRow(from, onto, TransferInProgress())) return false;
    QueueEdited();
    return true;
}

void TfrmMain::QueueEditTarget() {
    if (queue_.SelectedCount() == 0) return;
    const bool running = TransferInProgress();
    if (queue_.TargetLocked(running)) {
        ui_.ShowMessage(MessageKind::Information, kTargetInProgressMessage, MessageButtons::Ok);
        return;
    }
    auto target = ui_.InputBox(kEditTargetTitle, kEditTargetPrompt, queue_.TargetToEdit());
    if (!target) return;
    std::string refusal;
    if (!queue_.SetSelectedTargets(*target, running, refusal)) {
        if (!refusal.empty()) LogLine(refusal, lcError);
        return;
    }
    QueueEdited();
}

void TfrmMain::QueueInformation() {
    ui_.ShowMessage(MessageKind::Information,
                    QueueInformationText(ComputeQueueTotals(queue_.Entries())), MessageButtons::Ok);
}

TQueueSaveSource TfrmMain::QueueSaveSource() const {
    TQueueSaveSource source;
    source.connectedOrConnecting = State != ssDisconnected && State != ssStarting;
    source.host = Fields.server;
    source.port = Fields.port;
    source.user = Fields.user;
    source.password = Fields.password;
    return source;
}

TQueueSaveDialogState TfrmMain::QueueSaveDialogStart() const {
    TQueueSaveDialogState state = InitialQueueSaveDialog(QueueSaveSource());
    KeepAfterRunLines(state.host);
    return state;
}

void TfrmMain::KeepAfterRunLines(TSiteQueueHost& host) const {
    // What a site-queue file asked for after its run stays asked for when the queue is saved again.
    if (!siteQueueAfterRun_.dialEntry.empty()) host.dialEntry = siteQueueAfterRun_.dialEntry;
    host.hangUpAfter = siteQueueAfterRun_.hangUpAfter;
    host.quitAfter = siteQueueAfterRun_.quitAfter;
}

std::optional<TSiteQueueHost> TfrmMain::TargetHostData() const {
    const std::string& text = Fields.server;
    if (text.empty()) return std::nullopt;
    TSiteQueueHost host;
    std::string siteName = text.substr(0, text.find(':'));
    siteName = siteName.substr(0, siteName.find('/'));
    if (text.find("ftp://") != std::string::npos) {
        const FtpUrl url = ParseFtpUrl(text);
        host.host = url.fields.server;
        host.port = url.fields.port;
        host.user = url.fields.user;
        host.password = url.fields.password;
    } else if (!siteName.empty() && sites_ && sites_->SiteExists(siteName)) {
        const SiteRecord site = sites_->ReadSite(siteName);
        const SiteLogin login = ResolveSiteLogin(site, false, settings_.email);
        host.host = site.host;
        host.port = site.port;
        host.user = login.user;
        host.password = login.prompt == LoginPrompt::None ? login.password : std::string();
    } else {
        QuickConnectFields fields = Fields;
        if (ApplyHostText(text, fields) == HostTextResult::kTooLong) return std::nullopt;
        host.host = fields.server;
        host.port = fields.port;
        host.user = fields.user;
        host.password = fields.password;
    }
    if (host.host.empty()) return std::nullopt;
    host.anonymous = host.user.empty() || host.user == "anonymous";
    if (host.anonymous) host.user.clear(), host.password.clear();
    return host;
}

bool TfrmMain::SaveQueueTo(const std::string& path, std::string& errorText) {
    TQueueSaveDialogState state = QueueSaveDialogStart();
    std::string lower = LowerCaseAscii(path);
    state.withHostData = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".qsq") == 0;
    if (state.withHostData) {
        // Connected or not, the host is the one the session goes to (a target, a site, a URL or a
        // site-queue file loaded before): a site-queue file without it could not be run.
        const std::optional<TSiteQueueHost> host = TargetHostData();
        if (!host) {
            errorText = "无法保存站点队列文件 " + path + ": 没有主机数据 (没有指定主机名)";
            return false;
        }
        state.host = *host;
        KeepAfterRunLines(state.host);
    }
    return SaveQueueFromDialog(state, path, queue_.Entries(), errorText);
}

bool TfrmMain::SiteQueueRefused() const {
    return TransferInProgress() || State == ssRestartPending || operations_.Busy();
}

TfrmMain::TQueueFileLoad TfrmMain::LoadQueueFrom(const std::string& path) {
    TQueueFileLoad load;
    TQueueLog log;
    switch (DetectQueueFileFormatOf(path, load.problem)) {
        case TQueueFileFormat::Unknown:
            if (load.problem.empty()) load.problem = "无法识别的队列文件: " + path;
            LogLine(load.problem, lcError);
            return load;
        case TQueueFileFormat::Queue: {
            const TQueueLoadResult result = LoadQueueFile(path, queue_, log);
            LogQueueLines(log);
            QueueEdited();
            load.read = !result.readFailed;
            load.damaged = result.damaged;
            if (result.readFailed || result.damaged) load.problem = LastError(log);
            return load;
        }
        case TQueueFileFormat::SiteQueue:
            break;
    }
    load.siteQueue = true;
    // A site-queue file replaces the whole queue and names its own server: the entry in transfer
    // and the server the run goes to would both be taken from under the run.
    if (SiteQueueRefused()) {
        load.problem = kSiteQueueDuringRunMessage;
        LogLine(load.problem, lcError);
        ui_.ShowMessage(MessageKind::Error, load.problem, MessageButtons::Ok);
        return load;
    }
    const TSiteQueueLoad site = LoadSiteQueue(path, queue_, log);
    LogQueueLines(log);
    QueueEdited();
    load.read = site.read;
    load.damaged = !site.file.log.empty();
    if (!site.read || load.damaged) load.problem = LastError(log);
    if (!site.read) return load;
    const TSiteQueueFile& file = site.file;
    siteQueueAfterRun_ = {};
    siteQueueAfterRun_.dialEntry = file.dialEntry;
    siteQueueAfterRun_.hangUpAfter = file.hangUpAfter;
    siteQueueAfterRun_.quitAfter = file.quitAfter;
    if (file.host) Fields.server = *file.host;
    if (file.port) Fields.port = *file.port;
    if (file.user) Fields.user = *file.user;
    if (file.password) Fields.password = *file.password;
    // The file's host is a typed address, not the stored site (or the start folder) the session
    // had before: nothing of that site may follow it to another server.
    currentSite_.clear();
    FTP.InitialDirectory.clear();
    connectionChanged_ = true;
    SelectedHistory = -1;
    typedFields_ = {};
    ui_.FieldsChanged();
    load.connect = site.connect;
    if (load.connect) pendingAction_ = paSendQueue;
    return load;
}

void TfrmMain::LoadQueueFileCommand(const std::string& path, TOperationDone done) {
    const TQueueFileLoad load = LoadQueueFrom(path);
    if (!load.read || load.damaged) return Refuse(done, load.problem);
    Report(done, TOperationResult::Success());
}

void TfrmMain::RunQueueFile(const std::string& path, TOperationDone done) {
    const TQueueFileLoad load = LoadQueueFrom(path);
    if (!load.read) return Refuse(done, load.problem);
    if (!load.connect) return Report(done, TOperationResult::Success());
    // The file names its server: a session open elsewhere is closed, and the queue runs there.
    if (State != ssDisconnected && State != ssStarting) ShowDisconnected(false);
    const TSiteQueueHost afterRun = siteQueueAfterRun_;
    ConnectAndRunQueue([this, afterRun, done = std::move(done),
                        alive = std::weak_ptr<bool>(alive_)](const TOperationResult& result) {
        if (!alive.expired() && result.Ok() && queue_.Empty()) FinishSiteQueueRun(afterRun);
        if (done) done(result);
    });
}

void TfrmMain::FinishSiteQueueRun(const TSiteQueueHost& afterRun) {
    // Nothing dials up on this system, so there is never a line to hang up: say so, as the file
    // asked for it.
    if (afterRun.hangUpAfter && !HangUpDialUpConnection()) LogLine(kNoDialUpToHangUpLine, lcNormal);
    if (afterRun.quitAfter) ui_.ProgramEndRequested();
}

}  // namespace quillon
