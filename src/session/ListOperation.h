#pragma once
// Listing the current remote directory into the remote pane, from the listing cache when the
// rules allow. The first abort asks the server to stop and waits for it; a second one gives the
// listing up at once (its late end is dropped with the operation).
#include "session/Operation.h"

namespace quillon {

class TfrmMain;

class TListOperation final : public TOperation {
  public:
    enum class TMode {
        // A directory change lists only when automatic listing is on ("AutoRefresh"); a run, a
        // script and a transfer always list.
        AsSettingsSay,
        // Asked for by the user: listed whatever the setting says.
        Always,
    };
    TListOperation(TfrmMain& main, TMode mode) : main_(main), mode_(mode) {}
    const char* Name() const override { return "list"; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void Cancel() override;

  private:
    void Finish(bool succeeded);

    TfrmMain& main_;
    TMode mode_;
    bool aborting_ = false;
};

}  // namespace quillon
