// The queue commands of the controller: what the queue's pop-up menu and the command line do with
// the transfer queue. The queue itself and its files live in the transfer layer; here they meet
// the session (is a run active, which host is connected) and the person at the screen.
#include <algorithm>

#include "platform/Text.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "transfer/QueueBuilding.h"
#include "transfer/QueueFile.h"
#include "transfer/QueueFileFormat.h"
#include "transfer/QueueTotals.h"
#include "transfer/SiteQueueFile.h"

namespace quillon {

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
    return InitialQueueSaveDialog(QueueSaveSource());
}

bool TfrmMain::SaveQueueTo(const std::string& path, std::string& errorText) {
    TQueueSaveDialogState state = QueueSaveDialogStart();
    std::string lower = LowerCaseAscii(path);
    state.withHostData = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".qsq") == 0;
    return SaveQueueFromDialog(state, path, queue_.Entries(), errorText);
}

bool TfrmMain::LoadQueueFrom(const std::string& path) {
    std::string errorText;
    TQueueLog log;
    switch (DetectQueueFileFormatOf(path, errorText)) {
        case TQueueFileFormat::Unknown:
            LogLine(errorText.empty() ? "无法识别的队列文件: " + path : errorText, lcError);
            return false;
        case TQueueFileFormat::Queue:
            LoadQueueFile(path, queue_, log);
            LogQueueLines(log);
            QueueEdited();
            return false;
        case TQueueFileFormat::SiteQueue:
            break;
    }
    TSiteQueueLoad load = LoadSiteQueue(path, queue_, log);
    LogQueueLines(log);
    QueueEdited();
    if (!load.read) return false;
    const TSiteQueueFile& file = load.file;
    QuickConnectFields before = Fields;
    if (file.host) Fields.server = *file.host;
    if (file.port) Fields.port = *file.port;
    if (file.user) Fields.user = *file.user;
    if (file.password) Fields.password = *file.password;
    if (!(Fields == before)) {
        connectionChanged_ = true;
        SelectedHistory = -1;
        typedFields_ = {};
        ui_.FieldsChanged();
    }
    if (load.connect) pendingAction_ = paSendQueue;
    return load.connect;
}

}  // namespace quillon
