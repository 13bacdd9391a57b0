#pragma once
// TOperationStack: the running operations of one session, the outermost at the bottom. It hands
// each completion of the engine to the operation that began the engine operation, when that
// operation still runs; a completion whose operation has ended (it was cancelled) is dropped. It
// owns no engine itself: the session wires its client's events to Deliver.
//
// Rules:
// - One operation starts at a time from outside (Run); others are children of the one on top.
// - An engine operation belongs to the operation on top when it begins.
// - Results are delivered from the event loop, in the order operations ended; a stack that is
//   destroyed drops those not yet delivered.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"
#include "session/Operation.h"

namespace quillon {

class TOperationStack {
  public:
    explicit TOperationStack(EventLoop& loop);
    ~TOperationStack();
    TOperationStack(const TOperationStack&) = delete;
    TOperationStack& operator=(const TOperationStack&) = delete;

    // Starts an operation from outside; done hears its result. False (and nothing starts) when
    // another operation is running.
    bool Run(std::unique_ptr<TOperation> operation, TOperationDone done);
    bool Busy() const { return !stack_.empty(); }
    TOperation* Top() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    TOperation* Bottom() const { return stack_.empty() ? nullptr : stack_.front().get(); }
    size_t Depth() const { return stack_.size(); }
    // The running operations' names, outermost first ("connect > login").
    std::string Describe() const;
    // The running operation of that kind nearest the bottom, or null.
    template <class Kind>
    Kind* Find() const {
        for (const auto& operation : stack_)
            if (auto* found = dynamic_cast<Kind*>(operation.get())) return found;
        return nullptr;
    }

    // The engine began an operation: it belongs to the operation on top (none: to nobody).
    void EngineOperationBegun(std::uint64_t serial);
    // An engine event: a completion names the serial of the engine operation it ends; the events
    // that end no engine operation (connect failure, quit) carry 0 and go to the operation on
    // top. False when nobody took it: no operation runs, or its owner has ended.
    bool Deliver(TEngineEvent event, std::uint64_t serial);
    // The engine operation under way was begun by an operation that has ended since (a listing
    // given up): what it still reports is nobody's.
    bool EngineOperationOrphaned() const;
    // The user aborts: the operation on top is asked to stop.
    void Cancel();
    // Ends every running operation at once, innermost first, without delivering their results
    // to their parents (the session is closing): each outermost's observer hears `result`.
    void Abandon(const TOperationResult& result);

    // Called after the outermost operation's observer has heard its result.
    std::function<void()> OnEmpty;
    // Traces "start", "end" and dropped completions (hidden log lines).
    std::function<void(const std::string& line)> OnTrace;

  private:
    friend class TOperation;
    void Push(std::unique_ptr<TOperation> operation, TOperation* parent, TOperationDone done);
    void Ended(TOperation& operation, TOperationResult result);
    // Runs one of the operation's handlers. A handler that throws would leave its operation on
    // the stack for ever, and the session busy with it: the operation ends with the error, which
    // then goes on to the program's reporter.
    template <class Handler>
    void RunHandler(TOperation& operation, Handler&& handler);
    void AbandonAbove(TOperation& operation);
    void Trace(const std::string& line) const;
    TOperation* Find(std::uint64_t id) const;

    EventLoop& loop_;
    std::vector<std::unique_ptr<TOperation>> stack_;
    std::uint64_t nextId_ = 1;
    // The engine operations begun by operations, by serial, whose completions have not come yet.
    std::map<std::uint64_t, std::uint64_t> owners_;
    std::uint64_t engineOwner_ = 0;  // of the newest engine operation (0: nobody's)
    // Results on their way to their receivers; a destroyed stack turns them off.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillon
