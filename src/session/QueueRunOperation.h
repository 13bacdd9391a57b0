#pragma once
// The queue run as operations. The run works through the queue one entry at a time, each entry a
// child operation: a file is transferred and leaves the queue; a folder is entered, listed and
// replaced by the entries of its rows, so a tree is walked depth-first. Every completion of the
// engine reaches the entry that asked for it, and every entry's end reaches the run, which decides
// what comes next; when the queue is done, halted or the run cancelled, the run goes back to the
// folder it started in and ends with the failures it counted.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/Operation.h"
#include "transfer/FolderExpansion.h"

namespace quillon {

class TfrmMain;

// What a run's end has in common, whether it ran the queue or one file outside it.
class TRunOperation : public TOperation {
  public:
    // The run ends cancelled (an entry's transfer was aborted, a question was answered Cancel).
    void NoteCancelled() { cancelled_ = true; }
    // Files go up in this run: the remote folder is listed again at its end.
    void NoteUpload() { uploaded_ = true; }
    // The transfer in progress hangs or stalls: the connection is rebuilt (the file in progress
    // is given up as it is), the remote folder listed again, and the run goes on with the file
    // resumed, or ends when nothing is left to do.
    void RebuildConnection(bool thenEnd);
    // The connection was lost with a fatal error (the engine's quit): the run waits, connects
    // again and goes on with the file it was in, resumed; a file whose transfer breaks off too
    // often is given up first.
    void ConnectionLost();
    // An entry's transfer broke off with the connection: once the entry has ended, the run waits
    // and connects again as ConnectionLost does.
    void NoteConnectionLost() { connectionLost_ = true; }
    // A local folder (its device and inode) is uploaded for the first time in this run; false
    // when a link leads back into one already taken, which would repeat it without end.
    bool FirstUploadOf(std::uint64_t device, std::uint64_t inode) {
        return uploadedFolders_.insert({device, inode}).second;
    }
    // A file whose transfer stalls or breaks off with the connection is given a new connection
    // this many times; after that it fails and the run goes on without it.
    static constexpr int kReconnectsPerFile = 3;
    // The file's transfer stalled or broke off: whether it may have another connection.
    bool ReconnectAllowed(const std::string& file) {
        if (file != brokenFile_) {
            brokenFile_ = file;
            reconnects_ = 0;
        }
        return ++reconnects_ <= kReconnectsPerFile;
    }

  protected:
    explicit TRunOperation(TfrmMain& main) : main_(main) {}
    // Closes the run and goes back to the remote folder it started in (or lists the folder where
    // files were uploaded), then ends.
    void Finish();
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    // A child other than the way back and the rebuild ended.
    virtual void EntryEnded(TOperation& child, const TOperationResult& result) = 0;
    // The run goes on after its connection was rebuilt.
    virtual void Resume() = 0;
    // A queue run that ends by itself is followed by the completion action the user chose.
    virtual bool HasCompletionAction() const { return false; }

    TfrmMain& main_;

  private:
    TOperationResult Outcome() const;
    void EndRun();
    void WaitAndReconnect(bool thenEnd);

    enum class TRebuild : unsigned char { None, Wait, Login, List };
    TRebuild rebuild_ = TRebuild::None;
    bool endAfterRebuild_ = false;
    bool returning_ = false;
    bool cancelled_ = false;
    bool uploaded_ = false;
    std::set<std::pair<std::uint64_t, std::uint64_t>> uploadedFolders_;
    bool connectionLost_ = false;
    std::string brokenFile_;
    int reconnects_ = 0;
};

class TQueueRunOperation final : public TRunOperation {
  public:
    // resumed: the run goes on with a batch a lost connection or the program's end interrupted;
    // the first file that exists at its target is resumed without asking.
    TQueueRunOperation(TfrmMain& main, bool resumed) : TRunOperation(main), resumed_(resumed) {}
    const char* Name() const override { return "queue run"; }

  protected:
    void Start() override;
    void EntryEnded(TOperation& child, const TOperationResult& result) override;
    void Resume() override;
    bool HasCompletionAction() const override { return true; }

  private:
    void Step();
    bool resumed_;
};

// The entry at the head of the queue: what it needs of the server, then its transfer or
// expansion. It leaves the queue when it ends, except when the run is cancelled in its course.
class TQueueEntryOperation final : public TOperation {
  public:
    TQueueEntryOperation(TfrmMain& main, TRunOperation& run, bool resumedBatch)
        : main_(main), run_(run), resumedBatch_(resumedBatch) {}
    const char* Name() const override { return "queue entry"; }
    // A file's transfer was started (a resumed batch's first file has then been dealt with).
    bool TransferStarted() const { return transferStarted_; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;
    void Cancel() override;

  private:
    enum class TStep : unsigned char { EnterFolder, ListFolder, MakeFolder, Transfer };
    void EnterFolder(const std::string& folder);
    void FolderEntered(bool entered);
    void FolderListed();
    void StartTransfer();
    void TransferEnded(bool upload);
    // The entry cannot be done: it fails with the line (logged), and the run goes on.
    void Fail(const std::string& line, const std::string& path);

    TfrmMain& main_;
    TRunOperation& run_;
    bool resumedBatch_;
    bool transferStarted_ = false;
    TStep step_ = TStep::EnterFolder;
    // Where a folder upload goes on the server, and what it holds (read from the folder itself
    // when the entry starts: the local pane shows whatever the user browses meanwhile).
    std::string remoteFolder_;
    std::vector<TFolderRow> localRows_;
};

// One file outside the queue ("手动下载"): the queue's entries stay as they are.
class TDirectDownloadOperation final : public TRunOperation {
  public:
    TDirectDownloadOperation(TfrmMain& main, std::string localPath, std::string remotePath,
                             bool resume, std::string sizeText)
        : TRunOperation(main),
          localPath_(std::move(localPath)),
          remotePath_(std::move(remotePath)),
          sizeText_(std::move(sizeText)),
          resume_(resume) {}
    const char* Name() const override { return "direct download"; }

  protected:
    void Start() override;
    void EngineEvent(TEngineEvent event) override;
    void EntryEnded(TOperation&, const TOperationResult&) override {}
    void Resume() override { Finish(); }
    void Cancel() override;

  private:
    std::string localPath_, remotePath_, sizeText_;
    bool resume_;
    bool transferring_ = false;
};

}  // namespace quillon
