#pragma once
// Connecting: the connect command turns the quick-connect fields, a site or a URL into the
// client's settings, logs in (a child operation) and then does what the login was for: list the
// start directory, and run the queue when a batch waits for this login.
#include "session/Operation.h"

namespace quillon {

class TfrmMain;

// Opens the connection with the client's settings as they are and logs in. The end of the
// connection before the login (refused, failed after the retries) ends the session, and with it
// this operation.
class TLoginOperation final : public TOperation {
  public:
    explicit TLoginOperation(TfrmMain& main) : main_(main) {}
    const char* Name() const override { return "login"; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void Cancel() override;

  private:
    TfrmMain& main_;
};

class TConnectOperation final : public TOperation {
  public:
    enum class TSettings {
        // The connect routine reads the fields, the site or the URL first.
        Prepare,
        // Connects again with the settings of the last connection.
        AsBefore,
    };
    TConnectOperation(TfrmMain& main, TSettings settings) : main_(main), settings_(settings) {}
    const char* Name() const override { return "connect"; }

  protected:
    void Start() override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;

  private:
    enum class TPhase : unsigned char { Login, List, Run };
    void AfterLogin();
    void StartPendingRun();

    TfrmMain& main_;
    TSettings settings_;
    TPhase phase_ = TPhase::Login;
    bool runAfterListing_ = false;
};

}  // namespace quillon
