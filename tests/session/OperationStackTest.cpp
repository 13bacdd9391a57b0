// The operation stack on its own: who hears an operation's end, how often, and what becomes of a
// completion whose operation has gone.
#include "session/OperationStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ExceptionReporter.h"
#include "platform/PollEventLoop.h"

namespace quillon::test {
namespace {

// An operation whose steps a test scripts: what it does at its start, at an engine event, at the
// end of a child and at a cancel, with a record of what it heard.
struct Scripted : TOperation {
    std::string name;
    // A pointer to the fixture's record, shared by every operation in a test, so the record shows
    // parent and child steps in one order. The vector must outlive the operation.
    std::vector<std::string>* heard;
    std::function<void(Scripted&)> onStart, onEvent, onCancel;
    std::function<void(Scripted&, const TOperationResult&)> onChildEnded;

    Scripted(std::string n, std::vector<std::string>& record)
        : name(std::move(n)), heard(&record) {}
    const char* Name() const override { return name.c_str(); }
    void Start() override {
        heard->push_back(name + " start");
        if (onStart) onStart(*this);
    }
    void EngineEvent(TEngineEvent event) override {
        heard->push_back(name + " " + EngineEventName(event));
        if (onEvent) onEvent(*this);
    }
    void ChildEnded(TOperation& child, const TOperationResult& result) override {
        heard->push_back(name + " hears " + child.Name() + (result.Ok() ? " ok" : " not ok"));
        if (onChildEnded) onChildEnded(*this, result);
    }
    void Cancel() override {
        heard->push_back(name + " cancel");
        // With onCancel set, the base Cancel is skipped and the operation keeps running. This
        // models an operation that waits for the engine before it ends.
        if (onCancel)
            onCancel(*this);
        else
            TOperation::Cancel();
    }
    using TOperation::End;
    using TOperation::StartChild;
};

// The loop is declared before the stack that takes it, so the stack is destroyed first and never
// outlives its loop.
struct Fixture {
    PollEventLoop loop;
    TOperationStack stack{loop};
    std::vector<std::string> heard;
    std::vector<TOperationResult> results;  // what the outside caller heard

    std::unique_ptr<Scripted> Make(const std::string& name) {
        return std::make_unique<Scripted>(name, heard);
    }
    // Passes on the stack's answer: false when another operation is already running, as the "one
    // command at a time" check shows.
    bool Run(std::unique_ptr<Scripted> operation) {
        return stack.Run(std::move(operation),
                         [this](const TOperationResult& result) { results.push_back(result); });
    }
    // Runs the loop for 50 ms with no stop condition, so that results the stack posted to the loop
    // reach their callers.
    void Settle() {
        loop.RunUntil([] { return false; }, 50);
    }
};

TEST(OperationStack, AnOperationEndsOnceToWhoeverStartedIt) {
    Fixture f;
    auto parent = f.Make("parent");
    parent->onStart = [&f](Scripted& self) {
        auto child = f.Make("child");
        child->onStart = [](Scripted& c) {
            c.End(TOperationResult::Failure("no"));
            c.End(TOperationResult::Success());  // a second end changes nothing
        };
        self.StartChild(std::move(child));
    };
    parent->onChildEnded = [](Scripted& self, const TOperationResult& result) {
        // The parent ends twice, first with the child's failure. Only the first End counts, so the
        // caller's single result carries the reason "no".
        self.End(result);
        self.End(TOperationResult::Success());
    };
    ASSERT_TRUE(f.Run(std::move(parent)));
    f.Settle();
    EXPECT_EQ(f.heard, (std::vector<std::string>{"parent start", "child start",
                                                 "parent hears child not ok"}));
    ASSERT_EQ(f.results.size(), 1u) << "the caller hears the parent, once, and never the child";
    EXPECT_EQ(f.results[0].reason, "no");
    EXPECT_FALSE(f.stack.Busy());
}

TEST(OperationStack, ResultsArriveFromTheLoopSoLongChainsDoNotDeepenTheStack) {
    Fixture f;
    int children = 0;
    auto parent = f.Make("run");
    // children counts calls of next. The call numbered 100001 ends the parent instead of starting
    // a child, so 100000 children run and no call nests in the one before.
    auto next = [&f, &children](Scripted& self) {
        if (++children > 100000) {
            self.End(TOperationResult::Success());
            return;
        }
        auto child = std::make_unique<Scripted>("file", f.heard);
        child->onStart = [](Scripted& c) { c.End(TOperationResult::Success()); };
        self.StartChild(std::move(child));
    };
    parent->onStart = next;
    parent->onChildEnded = [next](Scripted& self, const TOperationResult&) { next(self); };
    f.Run(std::move(parent));
    // The first child ended inside its own Start, but the parent hears that only from the loop, so
    // the stack is one deep rather than growing with each child.
    EXPECT_EQ(f.stack.Depth(), 1u) << "the first child ended; its result waits for the loop";
    ASSERT_TRUE(f.loop.RunUntil([&] { return !f.results.empty(); }, 60000));
    EXPECT_EQ(children, 100001);
}

TEST(OperationStack, ACompletionGoesToItsOwnerAndIsDroppedOnceItsOwnerHasEnded) {
    Fixture f;
    auto first = f.Make("cwd");
    // Marks engine serial 7 as owned by the running operation, so its later completion can be
    // matched to it.
    first->onStart = [&f](Scripted&) { f.stack.EngineOperationBegun(7); };
    ASSERT_TRUE(f.Run(std::move(first)));
    f.stack.Cancel();  // ends at once; the engine's answer to serial 7 is still to come
    f.Settle();
    auto second = f.Make("list");
    second->onStart = [&f](Scripted&) { f.stack.EngineOperationBegun(8); };
    ASSERT_TRUE(f.Run(std::move(second)));

    // Serial 7 was begun, so Deliver takes it, but its owner has ended. The event reaches nobody,
    // as the record below shows.
    EXPECT_TRUE(f.stack.Deliver(TEngineEvent::DirectoryChanged, 7)) << "taken, and dropped";
    EXPECT_TRUE(f.stack.EngineOperationOrphaned() == false) << "serial 8 has its owner";
    EXPECT_TRUE(f.stack.Deliver(TEngineEvent::ListingDone, 8));
    // A serial nobody began is refused, unlike serial 7.
    EXPECT_FALSE(f.stack.Deliver(TEngineEvent::ListingDone, 9)) << "nobody began serial 9";
    EXPECT_EQ(f.heard, (std::vector<std::string>{"cwd start", "cwd cancel", "list start",
                                                 "list listing done"}));
}

TEST(OperationStack, EventsWithoutASerialGoToTheTopAndRunWaitsForTheStackToEmpty) {
    Fixture f;
    // With nothing running there is no top to hand a serial-less event to, so it is refused.
    EXPECT_FALSE(f.stack.Deliver(TEngineEvent::Quit, 0)) << "nobody runs";
    auto parent = f.Make("connect");
    parent->onStart = [&f](Scripted& self) { self.StartChild(f.Make("login")); };
    ASSERT_TRUE(f.Run(std::move(parent)));
    // The running operations from bottom to top, joined by " > ".
    EXPECT_EQ(f.stack.Describe(), "connect > login");
    EXPECT_FALSE(f.Run(f.Make("list"))) << "one command at a time";
    // Serial 0 goes to the top of the stack, which is login, not connect.
    EXPECT_TRUE(f.stack.Deliver(TEngineEvent::ConnectFailed, 0));
    EXPECT_EQ(f.heard.back(), "login connect failed");
}

TEST(OperationStack, AbandoningTellsOnlyTheOutermostCallerAndCancelGoesToTheTop) {
    Fixture f;
    int emptied = 0;
    f.stack.OnEmpty = [&] { ++emptied; };
    auto parent = f.Make("run");
    parent->onStart = [&f](Scripted& self) {
        auto child = f.Make("entry");
        child->onCancel = [](Scripted&) {};  // waits for the engine to stop
        self.StartChild(std::move(child));
    };
    ASSERT_TRUE(f.Run(std::move(parent)));
    // Cancel reaches only the top operation, entry, which stays running because its onCancel does
    // nothing.
    f.stack.Cancel();
    EXPECT_EQ(f.heard.back(), "entry cancel");
    // Abandon empties the stack at once. Only the outer caller gets the failure, after the loop
    // runs; the parent never hears its child end, and OnEmpty fires exactly once.
    f.stack.Abandon(TOperationResult::Failure("gone"));
    EXPECT_FALSE(f.stack.Busy());
    f.Settle();
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_EQ(f.results[0].reason, "gone");
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(std::count(f.heard.begin(), f.heard.end(), "run hears entry not ok"), 0);
}

TEST(OperationStack, ResultsNotYetDeliveredGoWithTheStack) {
    PollEventLoop loop;
    int calls = 0;
    std::vector<std::string> heard;
    {
        // The stack is destroyed right after Run, while the operation's result is still waiting on
        // the loop; running the loop afterwards must not call the completion.
        TOperationStack stack(loop);
        auto operation = std::make_unique<Scripted>("list", heard);
        operation->onStart = [](Scripted& self) { self.End(TOperationResult::Success()); };
        stack.Run(std::move(operation), [&](const TOperationResult&) { ++calls; });
    }
    loop.RunUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 0);
}

TEST(OperationStack, AHandlerThatThrowsEndsItsOperationWithTheErrorAndTheStackGoesOn) {
    enum class Where { Start, EngineEvent, ChildEnded };
    for (Where where : {Where::Start, Where::EngineEvent, Where::ChildEnded}) {
        SCOPED_TRACE(static_cast<int>(where));
        Fixture f;
        auto failing = f.Make("failing");
        auto fail = [](Scripted&) { throw std::runtime_error("pane failed"); };
        if (where == Where::Start) failing->onStart = fail;
        if (where == Where::EngineEvent) failing->onEvent = fail;
        if (where == Where::ChildEnded) {
            failing->onStart = [&f](Scripted& self) {
                auto child = f.Make("child");
                child->onStart = [](Scripted& c) { c.End(TOperationResult::Success()); };
                self.StartChild(std::move(child));
            };
            failing->onChildEnded = [](Scripted&, const TOperationResult&) {
                throw std::runtime_error("pane failed");
            };
        }
        bool thrown = false;
        // Handlers run from the loop report through the program's reporter; the others throw on.
        SetExceptionReporter([&thrown](const std::string&, std::exception_ptr) { thrown = true; });
        try {
            f.Run(std::move(failing));
            if (where == Where::EngineEvent) {
                f.stack.EngineOperationBegun(1);
                // The serial must be begun before Deliver can find an owner; failing, at the top,
                // owns serial 1 and throws from its EngineEvent.
                f.stack.Deliver(TEngineEvent::ListingDone, 1);
            }
            f.Settle();
        } catch (const std::runtime_error&) {
            thrown = true;  // the program's reporter still hears of it
        }
        // Runs the loop again because a throw out of Run or Deliver skips the Settle inside the
        // try, and the failure result reaches the caller through the loop.
        f.Settle();
        // Reset so that no later test reaches a reporter whose captured flag has gone out of
        // scope.
        SetExceptionReporter(nullptr);
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(f.stack.Busy()) << f.stack.Describe();
        ASSERT_EQ(f.results.size(), 1u);
        EXPECT_FALSE(f.results[0].Ok());
        EXPECT_EQ(f.results[0].reason, "pane failed");
        // After the failed operation the stack is empty, so a new Run is taken instead of refused.
        EXPECT_TRUE(f.Run(f.Make("next"))) << "the stack takes the next command";
    }
}

}  // namespace
}  // namespace quillon::test
