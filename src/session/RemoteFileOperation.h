#pragma once
// Viewing or editing a remote file: it is fetched into the private folder, handed to the viewer or
// the editor, and an edited file the user confirms goes back to the server under its own name.
// The session is ssViewing or ssEditing meanwhile; an idle session's keep-alive goes on while the
// user edits.
#include <memory>
#include <string>

#include "session/Operation.h"

namespace quillon {

class TfrmMain;

enum class TRemoteFilePurpose : unsigned char { View, Edit };

class TRemoteFileOperation final : public TOperation {
  public:
    // remotePath: absolute; localPath: its place in the private folder.
    TRemoteFileOperation(TfrmMain& main, TRemoteFilePurpose purpose, std::string remotePath,
                         std::string localPath)
        : main_(main),
          purpose_(purpose),
          remotePath_(std::move(remotePath)),
          localPath_(std::move(localPath)) {}
    ~TRemoteFileOperation() override { *alive_ = false; }
    const char* Name() const override {
        return purpose_ == TRemoteFilePurpose::Edit ? "edit" : "view";
    }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    void Cancel() override;

  private:
    enum class TStep : unsigned char { Fetching, WithUser, Storing, Listing };
    // Runs from the loop, never inside the engine's handling of the reply: it may ask the user.
    void Fetched();
    void Store();
    void TransferEnded(bool stored);

    TfrmMain& main_;
    TRemoteFilePurpose purpose_;
    std::string remotePath_, localPath_;
    TStep step_ = TStep::Fetching;
    bool cancelled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillon
