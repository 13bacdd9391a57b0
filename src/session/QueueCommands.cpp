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
    Queue.SelectOnly(rows);
}

void TfrmMain::QueueFilesDropped(const std::vector<std::string>& paths) {
    AddToQueue(QueueFileDrop(paths, Connected() ? RemoteDirectory : std::string()));
}

void TfrmMain::AddToQueue(const TQueueAddition& addition) {
    LogQueueLines(addition.log);
    for (const TQueueEntry& entry : addition.entries)
        if (auto refusal = Queue.Add(entry)) LogLine(*refusal, lcError);
    QueueEdited();
}

QueueMenuState TfrmMain::QueueMenu() const {
    QueueMenuInput input;
    input.entries = Queue.Count();
    input.selectedRows = Queue.SelectedCount();
    input.running = TransferInProgress();
    input.connected = Connected();
    input.idle = State == ssIdle;
    return ComputeQueueMenuState(input);
}

void TfrmMain::QueueDelete() {
    Queue.DeleteSelected(TransferInProgress());
    QueueEdited();
}

void TfrmMain::QueueClear() {
    // The entry in progress stays while a run is active, as with deleting rows.
    if (TransferInProgress() && !Queue.Empty()) {
        std::vector<size_t> rest(Queue.Count());
        for (size_t i = 0; i < rest.size(); ++i) rest[i] = i;
        Queue.SelectOnly(rest);
        Queue.DeleteSelected(true);
    } else {
        Queue.Clear();
    }
    QueueEdited();
}

void TfrmMain::QueueMoveTop() {
    Queue.MoveSelectedToTop(TransferInProgress());
    QueueEdited();
}

void TfrmMain::QueueMoveBottom() {
    Queue.MoveSelectedToBottom(TransferInProgress());
    QueueEdited();
}

bool TfrmMain::QueueDrag(size_t from, size_t onto) {
    if (!Queue.DragRow(from, onto, TransferInProgress())) return false;
    QueueEdited();
    return true;
}

void TfrmMain::QueueEditTarget() {
    if (Queue.SelectedCount() == 0) return;
    const bool running = TransferInProgress();
    if (Queue.TargetLocked(running)) {
        ui_.ShowMessage(MessageKind::Information, kTargetInProgressMessage, MessageButtons::Ok);
        return;
    }
    auto target = ui_.InputBox(kEditTargetTitle, kEditTargetPrompt, Queue.TargetToEdit());
    if (!target) return;
    std::string refusal;
    if (!Queue.SetSelectedTargets(*target, running, refusal)) {
        if (!refusal.empty()) LogLine(refusal, lcError);
        return;
    }
    QueueEdited();
}

void TfrmMain::QueueInformation() {
    ui_.ShowMessage(MessageKind::Information,
                    QueueInformationText(ComputeQueueTotals(Queue.Entries())), MessageButtons::Ok);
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
    return SaveQueueFromDialog(state, path, Queue.Entries(), errorText);
}

bool TfrmMain::LoadQueueFrom(const std::string& path) {
    std::string errorText;
    TQueueLog log;
    switch (DetectQueueFileFormatOf(path, errorText)) {
        case TQueueFileFormat::Unknown:
            LogLine(errorText.empty() ? "无法识别的队列文件: " + path : errorText, lcError);
            return false;
        case TQueueFileFormat::Queue:
            LoadQueueFile(path, Queue, log);
            LogQueueLines(log);
            QueueEdited();
            return false;
        case TQueueFileFormat::SiteQueue:
            break;
    }
    TSiteQueueLoad load = LoadSiteQueue(path, Queue, log);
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
        ConnectionChanged = true;
        SelectedHistory = -1;
        typedFields_ = {};
        ui_.FieldsChanged();
    }
    if (load.connect) pendingAction_ = paSendQueue;
    return load.connect;
}

}  // namespace quillon
