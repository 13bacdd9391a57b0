#pragma once
// TOperation: one command of the session while it runs. It starts, hears the engine's completions
// of what it asked for, may start child operations and hears each one's end, can be cancelled,
// and ends exactly once with a result that goes to whoever started it: its parent operation, or
// the observer given to TOperationStack::Run (a menu, quillon-cli, a script). Nothing else needs
// to remember who asked for what.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillon {

class TOperationStack;

// The engine's completions, as the session hands them to the operation that asked for them.
enum class TEngineEvent : std::uint8_t {
    LoggedIn,
    ConnectFailed,
    Quit,
    DirectoryChanged,
    DirectoryCreated,
    ListingDone,
    FileReceived,
    FileStored,
    RawCommandDone,
    FileDeleted,
    DirectoryRemoved,
    FileRenamed,
    ModeChanged,
};
const char* EngineEventName(TEngineEvent event);

enum class TOutcome : std::uint8_t { Succeeded, Failed, Cancelled };

struct TOperationResult {
    TOutcome outcome = TOutcome::Succeeded;
    // What the user was told about a failure (empty for a success).
    std::string reason;

    bool Ok() const { return outcome == TOutcome::Succeeded; }
    static TOperationResult Success() { return {}; }
    static TOperationResult Failure(std::string why) { return {TOutcome::Failed, std::move(why)}; }
    static TOperationResult Cancelled() { return {TOutcome::Cancelled, "中断操作"}; }
};

// Hears the end of an operation started from outside the session.
using TOperationDone = std::function<void(const TOperationResult& result)>;

class TOperation {
  public:
    virtual ~TOperation() = default;
    TOperation() = default;
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    // The operation's name in traces and in the architecture's vocabulary ("list", "cwd", ...).
    virtual const char* Name() const = 0;
    // A script's operation: while one runs, the script's steps answer what the user would.
    virtual bool RunsScript() const { return false; }

  protected:
    // Called once, when the operation is on top of the stack.
    virtual void Start() = 0;
    // A completion of an engine operation this one began. The default ignores it: an operation
    // that asks the engine for nothing hears nothing.
    virtual void EngineEvent(TEngineEvent /*event*/) {}
    // A child this operation started has ended; it is gone when this returns.
    virtual void ChildEnded(TOperation& /*child*/, const TOperationResult& /*result*/) {}
    // The user aborts while this operation is on top. The default ends it at once; an operation
    // with an engine operation under way stops that first and ends when it has stopped.
    virtual void Cancel() { End(TOperationResult::Cancelled()); }

    // Ends the operation: it leaves the stack now, and its result reaches whoever started it from
    // the event loop, so a chain of operations that end at once never deepens the call stack. A
    // second call does nothing.
    void End(TOperationResult result);
    // The operation has ended, or was given up with the session (its object may outlive that
    // while a call it made is still on the stack).
    bool Ended() const { return ended_; }
    // Pushes a child on top of this operation and starts it.
    void StartChild(std::unique_ptr<TOperation> child);
    // Ends the running child (and its children) without hearing from it: what it waited for will
    // not come (the connection it used is being rebuilt). The end of a child that has ended but not
    // been heard yet is dropped too: the child started next is the only one this operation hears.
    void AbandonChild();

  private:
    friend class TOperationStack;
    TOperationStack* stack_ = nullptr;
    TOperation* parent_ = nullptr;
    TOperation* child_ = nullptr;
    TOperationDone done_;
    std::uint64_t id_ = 0;
    // Counts the children started; a child's end is heard only while no later child has started.
    std::uint64_t childrenStarted_ = 0;
    bool ended_ = false;
};

}  // namespace quillon
