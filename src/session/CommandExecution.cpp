// The one entry for commands, and the commands that exist for quillon-cli, scripts and the
// inter-process channel rather than for a menu.
#include <memory>

#include "platform/Files.h"
#include "session/ChangeDirOperation.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "session/QueueRemotePathOperation.h"

namespace quillon {

// Checks run in a fixed order: the name must be in the table, then the row's enabled rule must
// hold, and only then does it dispatch. Each refusal, and the success of an immediate row, goes
// through Report.
void TfrmMain::Execute(std::string_view name, const TCommandArguments& arguments,
                       TOperationDone done) {
    const TCommand* command = FindCommand(name);
    if (!command) return Refuse(done, "unknown command: " + std::string(name));
    if (!command->enabled(*this))
        return Refuse(done, "the command " + std::string(name) + " is not available now");
    // A row with start runs as an operation: it gets the arguments and done and reports its own
    // end. start is looked at before run.
    if (command->start) return command->start(*this, arguments, std::move(done));
    // A row with neither start nor run is a TViewAction that the window carries out itself, so
    // this entry refuses it.
    if (!command->run) return Refuse(done, "the command " + std::string(name) + " is the window's");
    command->run(*this);
    Report(done, TOperationResult::Success());
}

void TfrmMain::Report(TOperationDone& done, TOperationResult result) {
    if (!done) return;
    // done is moved into a task handed to PostToView, which leaves the caller's done empty. An
    // empty done means nobody waits, so nothing is posted.
    PostToView([done = std::move(done), result = std::move(result)] { done(result); });
}

void TfrmMain::Refuse(TOperationDone& done, std::string why) {
    Report(done, TOperationResult::Failure(std::move(why)));
}

bool TfrmMain::RunOperation(std::unique_ptr<TOperation> operation, TOperationDone done) {
    // Only one operation runs at a time. While one is busy, the new one is refused with the
    // outermost operation's name and false is returned, so done hears the refusal.
    if (operations_.Busy()) {
        Refuse(done, std::string("another command is running: ") + operations_.Bottom()->Name());
        return false;
    }
    return operations_.Run(std::move(operation), std::move(done));
}

bool TfrmMain::ScriptRunning() const {
    // A script is the outermost operation of whatever it runs.
    const TOperation* outermost = operations_.Bottom();
    return outermost && outermost->RunsScript();
}

void TfrmMain::ChangeRemoteDir(const std::string& path, TOperationDone done) {
    // An empty path is refused here as well, so ChangeRemoteDirectory never receives one.
    if (State != ssIdle || path.empty()) return Refuse(done, "no remote directory to change to");
    ChangeRemoteDirectory(TDirectoryMove::To, path, std::move(done));
}

void TfrmMain::QueueRemotePath(const std::string& path, TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    // The bool from RunOperation can be dropped: a refusal has already gone to done.
    RunOperation(std::make_unique<TQueueRemotePathOperation>(*this, path), std::move(done));
}

void TfrmMain::QueueLocalPaths(const std::vector<std::string>& paths, TOperationDone done) {
    std::vector<std::string> present;
    std::string missing;
    for (const std::string& path : paths) {
        // Paths that exist are queued even when others are missing. For example, {a, b, c} with b
        // and c missing queues a, then refuses with "no such local file or folder: b, c". An empty
        // list queues nothing and reports success.
        if (FileExists(path) || DirectoryExists(path))
            present.push_back(path);
        else
            missing += (missing.empty() ? "no such local file or folder: " : ", ") + path;
    }
    if (!present.empty()) QueueFilesDropped(present);
    if (!missing.empty()) return Refuse(done, missing);
    Report(done, TOperationResult::Success());
}

}  // namespace quillon
