/*
 * Joins one FTP engine to its operation stack. Each engine completion callback becomes a
 * TEngineEvent that is delivered together with the serial of the engine operation now completing.
 * Each begun engine operation's serial is reported to the stack first, so a completion reaches the
 * operation that began it.
 */
#include "session/Session.h"

namespace quillon {

TSession::TSession(EventLoop& loop) : Client(loop), Operations(loop) {
    Client.OnOperationBegun = [this](std::uint64_t serial) {
        Operations.EngineOperationBegun(serial);
    };
    // A completion nobody asked for (a raw command's, a keep-alive's) changes nothing.
    auto deliver = [this](TEngineEvent event) {
        // The serial is read when the completion fires, not when this callback is built.
        return [this, event] { Operations.Deliver(event, Client.CompletingSerial()); };
    };
    Client.OnLoggedIn = deliver(TEngineEvent::LoggedIn);
    Client.OnListingDone = deliver(TEngineEvent::ListingDone);
    Client.OnDirectoryChanged = deliver(TEngineEvent::DirectoryChanged);
    Client.OnFileReceived = deliver(TEngineEvent::FileReceived);
    Client.OnFileStored = deliver(TEngineEvent::FileStored);
    Client.OnDirectoryCreated = deliver(TEngineEvent::DirectoryCreated);
    Client.OnFileDeleted = deliver(TEngineEvent::FileDeleted);
    Client.OnDirectoryDeleted = deliver(TEngineEvent::DirectoryRemoved);
    Client.OnFileRenamed = deliver(TEngineEvent::FileRenamed);
    Client.OnFileCHMOD = deliver(TEngineEvent::ModeChanged);
    // Each trace line of the stack goes to the engine's log, prefixed with "operation".
    Operations.OnTrace = [this](const std::string& line) { Client.WriteLog("operation " + line); };
}

TSession::~TSession() {
    // Operations go first: a completion the engine still delivers while closing finds none.
    Client.OnOperationBegun = nullptr;
    Client.OnLoggedIn = nullptr;
    Client.OnListingDone = nullptr;
    Client.OnDirectoryChanged = nullptr;
    Client.OnFileReceived = nullptr;
    Client.OnFileStored = nullptr;
    Client.OnDirectoryCreated = nullptr;
    Client.OnFileDeleted = nullptr;
    Client.OnDirectoryDeleted = nullptr;
    Client.OnFileRenamed = nullptr;
    Client.OnFileCHMOD = nullptr;
}

}  // namespace quillon
