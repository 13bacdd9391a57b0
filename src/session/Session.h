#pragma once
// TSession: one FTP session: its engine and the operations running in it. It hands each
// completion of the engine to the operation that began the engine operation (see
// TOperationStack). A window may own several sessions, each with its own engine; nothing about a
// session is global.
#include "net/Ftp.h"
#include "platform/EventLoop.h"
#include "session/OperationStack.h"

namespace quillon {

class TSession {
  public:
    explicit TSession(EventLoop& loop);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TFTPclient Client;
    TOperationStack Operations;
};

}  // namespace quillon
