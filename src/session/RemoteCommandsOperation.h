#pragma once
// The file commands of the remote pane that change the server's files one command at a time: a
// new folder, a rename, a move of the selection into another folder, a change of permissions.
// Each is one operation: its commands one after another, then the folder listed again.
#include <string>
#include <vector>

#include "session/Operation.h"

namespace quillon {

class TfrmMain;

enum class TRemoteCommand : unsigned char { MakeFolder, Rename, Move, ChangeMode };

// One command's arguments: the folder; the old and the new path; the file and the mode.
struct TRemoteStep {
    std::string path;
    std::string second;
};

class TRemoteCommandsOperation final : public TOperation {
  public:
    TRemoteCommandsOperation(TfrmMain& main, TRemoteCommand command, std::vector<TRemoteStep> steps)
        : main_(main), command_(command), steps_(std::move(steps)) {}
    const char* Name() const override;

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    void Cancel() override;

  private:
    void Next();
    void ShowProgress();
    TEngineEvent Completion() const;

    TfrmMain& main_;
    TRemoteCommand command_;
    std::vector<TRemoteStep> steps_;
    size_t next_ = 0;
    bool cancelled_ = false;
    bool listing_ = false;
    // The first refusal, which the caller hears; the others are in the log.
    std::string refusal_;
};

}  // namespace quillon
