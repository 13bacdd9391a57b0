#pragma once
// A remote directory change the user asked for (a folder or link row, the parent row, the path
// box, the parent command, a bookmark): the session is busy, the server is asked, and a directory
// the server changed to is listed. ".." from a directory entered through a link goes back to
// where the link was entered.
#include <string>

#include "session/Operation.h"

namespace quillon {

class TfrmMain;

enum class TDirectoryMove {
    To,        // the named directory (absolute, or relative to the current one)
    Up,        // the parent, or back through the link trail
    IntoLink,  // the named link row: its target joins the link trail
};

class TChangeDirOperation final : public TOperation {
  public:
    TChangeDirOperation(TfrmMain& main, TDirectoryMove move, std::string directory = {})
        : main_(main), move_(move), directory_(std::move(directory)) {}
    const char* Name() const override { return "cwd"; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    void Cancel() override;

  private:
    TfrmMain& main_;
    TDirectoryMove move_;
    std::string directory_;
};

}  // namespace quillon
