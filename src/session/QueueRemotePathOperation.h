#pragma once
// Queues one remote file or folder named by its path: its folder is entered and listed (when the
// pane does not show it already) so that the row tells a file from a folder and gives its size.
#include <string>

#include "session/Operation.h"

namespace quillon {

class TfrmMain;

class TQueueRemotePathOperation final : public TOperation {
  public:
    TQueueRemotePathOperation(TfrmMain& main, std::string path);
    const char* Name() const override { return "queue remote path"; }

  protected:
    void Start() override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;

  private:
    void QueueRow();

    TfrmMain& main_;
    std::string path_;
    std::string folder_;  // with its trailing "/"
    std::string name_;
};

}  // namespace quillon
