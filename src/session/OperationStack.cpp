/*
 * Implements the operation stack and the calls an operation makes on it: pushing and starting
 * operations, ending them with their descendants, routing engine completions by serial to the
 * operation that began them, and abandoning everything. Each end is posted to the event loop with
 * a shared pointer to the ended object and a flag shared with the stack. So the result reaches its
 * parent or observer only after the current handler returns, and never after the stack is
 * destroyed.
 */
#include "session/OperationStack.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace quillon {

const char* EngineEventName(TEngineEvent event) {
    switch (event) {
        case TEngineEvent::LoggedIn:
            return "logged in";
        case TEngineEvent::ConnectFailed:
            return "connect failed";
        case TEngineEvent::Quit:
            return "quit";
        case TEngineEvent::DirectoryChanged:
            return "directory changed";
        case TEngineEvent::DirectoryCreated:
            return "directory created";
        case TEngineEvent::ListingDone:
            return "listing done";
        case TEngineEvent::FileReceived:
            return "file received";
        case TEngineEvent::FileStored:
            return "file stored";
        case TEngineEvent::RawCommandDone:
            return "raw command done";
        case TEngineEvent::FileDeleted:
            return "file deleted";
        case TEngineEvent::DirectoryRemoved:
            return "directory removed";
        case TEngineEvent::FileRenamed:
            return "file renamed";
        case TEngineEvent::ModeChanged:
            return "mode changed";
    }
    return "?";
}

void TOperation::End(TOperationResult result) {
    // An operation that was never pushed has no stack, and a second End finds ended_ already set,
    // so both calls do nothing.
    if (ended_ || !stack_) return;
    stack_->Ended(*this, std::move(result));
}

void TOperation::StartChild(std::unique_ptr<TOperation> child) {
    if (ended_ || !stack_) return;
    stack_->Push(std::move(child), this, nullptr);
}

void TOperation::AbandonChild() {
    if (stack_ && child_) stack_->AbandonAbove(*this);
}

TOperationStack::TOperationStack(EventLoop& loop) : loop_(loop) {}

template <class Handler>
void TOperationStack::RunHandler(TOperation& operation, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // The operation is ended before the rethrow so the stack does not stay busy; its parent or
        // observer later hears a failure with the exception's message.
        if (!operation.ended_) Ended(operation, TOperationResult::Failure(error.what()));
        throw;
    } catch (...) {
        if (!operation.ended_) Ended(operation, TOperationResult::Failure("unknown error"));
        throw;
    }
}

// Every queued end holds its own copy of this flag, so once it is false they return without
// touching the destroyed stack.
TOperationStack::~TOperationStack() {
    *alive_ = false;
}

bool TOperationStack::Run(std::unique_ptr<TOperation> operation, TOperationDone done) {
    // A refused operation is destroyed when its unique_ptr leaves this call, and its done never
    // runs.
    if (Busy()) return false;
    Push(std::move(operation), nullptr, std::move(done));
    return true;
}

void TOperationStack::Push(std::unique_ptr<TOperation> operation, TOperation* parent,
                           TOperationDone done) {
    TOperation& started = *operation;
    started.stack_ = this;
    started.parent_ = parent;
    started.done_ = std::move(done);
    started.id_ = nextId_++;
    if (parent) {
        parent->child_ = &started;
        // Ended snapshots this count: child A ends at count 1, the parent starts B (count 2)
        // before the post runs, so A's end is dropped.
        ++parent->childrenStarted_;
    }
    stack_.push_back(std::move(operation));
    Trace(std::string("start ") + started.Name());
    // The operation is pushed before Start, so a Start that calls StartChild or End already finds
    // itself on the stack.
    RunHandler(started, [&started] { started.Start(); });
}

TOperation* TOperationStack::Find(std::uint64_t id) const {
    for (const auto& operation : stack_)
        if (operation->id_ == id) return operation.get();
    return nullptr;
}

void TOperationStack::Ended(TOperation& operation, TOperationResult result) {
    // A child still running when its parent ends has nobody left to report to.
    while (operation.child_) {
        TOperation& child = *operation.child_;
        child.ended_ = true;
        operation.child_ = child.child_;
    }
    operation.ended_ = true;
    auto it = std::find_if(stack_.begin(), stack_.end(),
                           [&](const auto& entry) { return entry.get() == &operation; });
    if (it == stack_.end()) return;
    // A shared_ptr lets the posted lambda keep the object alive; erasing to the end also destroys
    // the descendants above it, which were just marked ended.
    std::shared_ptr<TOperation> ended(std::move(*it));
    stack_.erase(it, stack_.end());
    Trace(std::string("end ") + ended->Name() +
          (result.outcome == TOutcome::Succeeded ? " ok"
           : result.outcome == TOutcome::Failed  ? " failed"
                                                 : " cancelled"));
    // The parent is kept by id rather than by pointer because it may end or be abandoned before
    // the post runs; the lambda looks it up again.
    const std::uint64_t parentId = ended->parent_ ? ended->parent_->id_ : 0;
    const std::uint64_t sibling = ended->parent_ ? ended->parent_->childrenStarted_ : 0;
    if (ended->parent_) ended->parent_->child_ = nullptr;
    loop_.Post([this, alive = alive_, ended, parentId, sibling, result = std::move(result)] {
        if (!*alive) return;
        if (parentId != 0) {
            TOperation* parent = Find(parentId);
            if (!parent || parent->ended_) return;
            if (parent->childrenStarted_ != sibling) {
                // The parent gave this child up and started another before hearing it.
                Trace(std::string("dropped end of abandoned ") + ended->Name());
                return;
            }
            RunHandler(*parent, [&] { parent->ChildEnded(*ended, result); });
            return;
        }
        // Only an operation started through Run has a done; alive is checked again afterwards
        // because the observer may have destroyed the stack.
        if (ended->done_) ended->done_(result);
        if (*alive && !Busy() && OnEmpty) OnEmpty();
    });
}

void TOperationStack::EngineOperationBegun(std::uint64_t serial) {
    // With an empty stack the owner is 0 and the serial is not recorded, so Deliver later returns
    // false for it.
    engineOwner_ = stack_.empty() ? 0 : stack_.back()->id_;
    if (engineOwner_ != 0) owners_[serial] = engineOwner_;
}

bool TOperationStack::Deliver(TEngineEvent event, std::uint64_t serial) {
    TOperation* receiver = nullptr;
    if (serial == 0) {
        receiver = Top();
        if (!receiver) return false;
    } else {
        const auto owned = owners_.find(serial);
        if (owned == owners_.end()) return false;
        const std::uint64_t owner = owned->second;
        // Completions come in the order their operations began; older ones will not come.
        owners_.erase(owners_.begin(), std::next(owned));
        receiver = Find(owner);
        // The serial was known, so the event counts as taken even though nobody hears it.
        if (!receiver || receiver->ended_) {
            Trace(std::string("dropped ") + EngineEventName(event) + " of an ended operation");
            return true;
        }
    }
    RunHandler(*receiver, [receiver, event] { receiver->EngineEvent(event); });
    return true;
}

std::string TOperationStack::Describe() const {
    std::string text;
    for (const auto& operation : stack_) {
        if (!text.empty()) text += " > ";
        text += operation->Name();
    }
    return text;
}

bool TOperationStack::EngineOperationOrphaned() const {
    return engineOwner_ != 0 && !Find(engineOwner_);
}

void TOperationStack::Cancel() {
    if (TOperation* top = Top()) top->Cancel();
}

void TOperationStack::Abandon(const TOperationResult& result) {
    if (stack_.empty()) return;
    for (auto& operation : stack_) {
        // With every operation marked ended and unlinked, any end already posted finds an ended
        // parent and is dropped, so no ChildEnded runs.
        operation->ended_ = true;
        operation->child_ = nullptr;
    }
    std::shared_ptr<TOperation> outermost(std::move(stack_.front()));
    stack_.clear();
    Trace(std::string("abandon ") + outermost->Name());
    loop_.Post([this, alive = alive_, outermost, result] {
        if (!*alive) return;
        if (outermost->done_) outermost->done_(result);
        if (*alive && !Busy() && OnEmpty) OnEmpty();
    });
}

void TOperationStack::AbandonAbove(TOperation& operation) {
    // This pops at once and posts nothing, and the popped operations report to nobody; ends posted
    // earlier are dropped by the parent's started-children count.
    while (!stack_.empty() && stack_.back().get() != &operation) {
        stack_.back()->ended_ = true;
        Trace(std::string("abandon ") + stack_.back()->Name());
        stack_.pop_back();
    }
    operation.child_ = nullptr;
}

void TOperationStack::Trace(const std::string& line) const {
    if (OnTrace) OnTrace(line);
}

}  // namespace quillon
