// The controller's queue commands: editing the queue as the pop-up menu does, and saving and
// loading queue files as the window and quillon-cli do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/PaneSelection.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Members are built in declaration order, so the controller, declared last, gets a ready temporary
// folder, loop, recording UI and settings; the constructor then starts it, so each test begins
// with a started controller and an empty queue.
struct QueueSession {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path()};

    QueueSession() { main.Start(); }
    // Each name becomes a file download from "/r/<name>" to "/l/<name>" with the size text
    // "1,024", queued in the order given.
    void Fill(std::initializer_list<const char*> names) {
        for (const char* name : names)
            main.Enqueue(TQueueEntry{qkFileDownload, std::string("/r/") + name, "1,024",
                                     "/l/" + std::string(name)});
    }
    // Drops the first three characters of each source, the "/r/" that Fill adds, so "/r/a" reads
    // back as "a" and results compare as plain names.
    std::vector<std::string> Sources() const {
        std::vector<std::string> sources;
        for (const auto& entry : main.Queue().Entries()) sources.push_back(entry.Source.substr(3));
        return sources;
    }
};

using Names = std::vector<std::string>;

// The queue is always a, b, c, d, and a run in progress (ssReceiving) protects entry 0. For
// example, deleting rows 0 and 2 while idle leaves b, d, but during a run only c goes, leaving a,
// b, d. Moving rows 2 and 3 to the top during a run puts them right after a: a, c, d, b.
TEST(QueueCommands, EditingFollowsTheSelectionAndProtectsTheEntryInProgress) {
    struct Case {
        const char* name;
        bool running;
        std::vector<size_t> selected;
        void (TfrmMain::*command)();
        Names after;
    } cases[] = {
        {"delete", false, {0, 2}, &TfrmMain::QueueDelete, {"b", "d"}},
        {"delete during a run keeps the first",
         true,
         {0, 2},
         &TfrmMain::QueueDelete,
         {"a", "b", "d"}},
        {"to the top", false, {2, 3}, &TfrmMain::QueueMoveTop, {"c", "d", "a", "b"}},
        {"to the top during a run", true, {2, 3}, &TfrmMain::QueueMoveTop, {"a", "c", "d", "b"}},
        {"to the bottom", false, {0, 1}, &TfrmMain::QueueMoveBottom, {"c", "d", "a", "b"}},
        {"clear", false, {}, &TfrmMain::QueueClear, {}},
        {"clear during a run keeps the first", true, {}, &TfrmMain::QueueClear, {"a"}},
    };
    // Each case gets a fresh session, so no queue, state or selection carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueSession s;
        s.Fill({"a", "b", "c", "d"});
        s.main.SetState(c.running ? ssReceiving : ssIdle);
        s.main.QueueSelect(c.selected);
        (s.main.*c.command)();
        EXPECT_EQ(s.Sources(), c.after);
    }
}

// The parent row is left out of the selection. The folder becomes a folder upload with an empty
// size and a trailing slash on its target. The file's size text "5" comes from its five bytes.
TEST(QueueCommands, PaneSelectionsAndDesktopDropsBecomeEntries) {
    TempDir local;
    local.Write("up.txt", "12345");
    local.Write("folder/inner.txt", "x");
    QueueSession s;
    ASSERT_TRUE(s.main.LocalPathChosen(local.path() + "/"));
    SelectAllButParent(s.main, false);
    s.main.AddSelectionToQueue(false);
    const std::string dir = local.path() + "/";
    // Without a session the uploads go to the remote base, decided when the run starts.
    EXPECT_EQ(s.main.Queue().Entries(),
              (std::vector<TQueueEntry>{{qkFolderUpload, dir + "folder", "", "~/folder/"},
                                        {qkFileUpload, dir + "up.txt", "5", "~/up.txt"}}));
    // Dropping a file that is already queued adds a third entry instead of merging with the first.
    // Its target is again the remote base.
    s.main.QueueFilesDropped({local.File("up.txt")});
    ASSERT_EQ(s.main.Queue().Count(), 3u);
    EXPECT_EQ(s.main.Queue()[2].Target, "~/up.txt");
}

// The switch starts where the settings say (binary when nothing is stored) and each click is kept
// for the next start.
TEST(QueueCommands, TheTransferModeSwitchCyclesThroughItsModesAndIsKept) {
    TempDir data;
    // The file is written through on each change, so the second controller below reads what the
    // first one's clicks stored.
    IniFile ini(data.File("quillon.ini"), IniFile::Mode::WriteThrough, true);
    std::vector<std::string> shown;
    {
        QueueSession s;
        s.settings = LoadSettings(ini);
        // A second controller is built over the session's loop and UI because s.main was
        // constructed before the settings were loaded from the file. Only this one sees the loaded
        // settings and writes back to the ini.
        TfrmMain main{s.loop, s.ui, s.settings, nullptr, nullptr, s.dir.path()};
        main.UseSettingsFile(&ini);
        main.Start();
        shown.push_back(main.TransferModeText());
        for (int click = 0; click < 2; ++click) {
            main.TransferModeClicked();
            shown.push_back(main.TransferModeText());
        }
    }
    // The first text is the start with nothing stored; the two clicks step through the other two
    // modes.
    EXPECT_EQ(shown, (Names{"二进制", "自动", "ASCII"}));
    QueueSession next;
    next.settings = LoadSettings(ini);
    // The first controller is gone with its block. This one is not started, so its text can only
    // come from the loaded settings.
    TfrmMain main{next.loop, next.ui, next.settings, nullptr, nullptr, next.dir.path()};
    EXPECT_EQ(main.TransferModeText(), "ASCII") << "the last click is what the next start shows";
}

TEST(QueueCommands, TheTargetEditorAsksOrSaysWhyNot) {
    QueueSession s;
    s.Fill({"a", "b"});
    // Receiving makes entry 0 the one in transfer, so editing its target is refused with a message
    // and no prompt.
    s.main.SetState(ssReceiving);
    s.main.QueueSelect({0});
    s.main.QueueEditTarget();
    EXPECT_EQ(s.ui.messages, Names{"当一个文件正在传输时你不能更改其目标."});
    EXPECT_TRUE(s.ui.inputPrompts.empty());

    s.main.QueueSelect({1});
    s.ui.inputAnswer = std::optional<std::string>("/elsewhere/b");
    s.main.QueueEditTarget();
    // A prompt is recorded as title, text and the current target, joined by '|'.
    EXPECT_EQ(s.ui.inputPrompts, Names{"编辑目标|输入新的目标|/l/b"});
    EXPECT_EQ(s.main.Queue()[1].Target, "/elsewhere/b");

    // An answer containing a line break is rejected and leaves the target edited before unchanged.
    s.ui.inputAnswer = std::optional<std::string>("/with\nline break");
    s.main.QueueEditTarget();
    EXPECT_EQ(s.main.Queue()[1].Target, "/elsewhere/b") << "a target a file could not hold";
}

TEST(QueueCommands, SavedQueuesLoadBackTheSameEntries) {
    // ".qqf" holds only entries and is appended to a non-empty queue. ".qsq" also carries server,
    // user and password and asks to connect.
    for (const char* name : {"saved.qqf", "saved.qsq"}) {
        SCOPED_TRACE(name);
        QueueSession source;
        source.main.Enqueue(TQueueEntry{qkFolderDownload, "/pub/some dir/", "", "/home/u/"});
        source.main.Enqueue(
            TQueueEntry{qkFileUpload, "/home/u/文件 1.txt", "1,234,567", "/incoming/文件 1.txt"});
        source.main.ServerTextEdited("ftp.example.com");
        source.main.QuickFieldEdited(TfrmMain::TQuickField::User, "me");
        source.main.QuickFieldEdited(TfrmMain::TQuickField::Password, "secret");
        source.main.SetState(ssIdle);
        std::string error;
        const std::string path = source.dir.File(name);
        ASSERT_TRUE(source.main.SaveQueueTo(path, error)) << error;

        QueueSession target;
        const bool siteQueue = std::string(name).ends_with(".qsq");
        if (!siteQueue) target.Fill({"kept"});  // a queue file is appended
        EXPECT_EQ(target.main.LoadQueueFrom(path).connect, siteQueue)
            << "a site queue asks to connect";
        std::vector<TQueueEntry> expected;
        // The kept entry comes first, then the loaded entries in their saved order.
        if (!siteQueue) expected.push_back(target.main.Queue()[0]);
        for (const auto& entry : source.main.Queue().Entries()) expected.push_back(entry);
        EXPECT_EQ(target.main.Queue().Entries(), expected);
        if (siteQueue) {
            EXPECT_EQ(target.main.QuickFields().server, "ftp.example.com");
            EXPECT_EQ(target.main.QuickFields().user, "me");
            EXPECT_EQ(target.main.QuickFields().password, "secret");
            EXPECT_EQ(target.main.PendingAction(), paSendQueue);
        }
    }
}

TEST(QueueCommands, AFileThatIsNoQueueIsReportedAndChangesNothing) {
    QueueSession s;
    s.Fill({"a"});
    const std::string path = s.dir.Write("notes.txt", "just some text\n");
    // A file that is not a queue reports nothing read. The queue keeps its one entry, and the last
    // log line names the file.
    EXPECT_FALSE(s.main.LoadQueueFrom(path).read);
    EXPECT_EQ(s.Sources(), Names{"a"});
    ASSERT_FALSE(s.ui.log.empty());
    EXPECT_NE(s.ui.log.back().first.find("notes.txt"), std::string::npos) << s.ui.log.back().first;
}

}  // namespace
}  // namespace quillon::test
