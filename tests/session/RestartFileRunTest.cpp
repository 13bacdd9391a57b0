// The restart file as runs leave it: what a halt, the program's end in the middle of a run or while
// idle leave behind for a stored site and for a typed address, how closely the file follows a run
// of many small files, and a file that names no site. Each case looks at the file and at a second
// start of the program on the same data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "sites/SiteStore.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "transfer/QueueFile.h"
#include "transfer/RestartFile.h"

namespace quillon::test {
namespace {

constexpr const char* kSite = "Slow";

// What outlives one run of the program: the data directory (settings, sites, restart file) and the
// local folder.
struct Machine {
    TempDir data;
    TempDir local;
    std::string DataPath() const { return data.path() + "/"; }
};

// One run of the desktop program on a machine.
struct Desktop {
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    IniFile ini;
    SiteStore sites;
    TfrmMain main;

    explicit Desktop(const Machine& m)
        : ini(m.data.File("quillon.ini"), IniFile::Mode::WriteThrough, true),
          sites(m.data.File("sites.ini"), m.data.File("stats.dat")),
          main(loop, ui, settings, &sites, nullptr, m.DataPath()) {
        settings.retry = 1;
        settings.delay = 10;
        settings.usePasv = true;
        settings.path = m.local.path();
        main.UseSettingsFile(&ini);
    }
    // The start-up question, if any, is asked as soon as the loop runs.
    void Start() {
        main.Start();
        loop.RunUntil([&] { return !ui.messages.empty(); }, 300);
    }
    // The fault server's throttled login, as a stored site or typed into the server box.
    bool Connect(bool storedSite) {
        const TestServer server = Pyftpdlib();
        if (storedSite) {
            SiteRecord site;
            site.host = server.host;
            site.port = std::to_string(server.port);
            site.user = "slow";
            site.pass = StoredSitePassword("pw", false, false);
            EXPECT_TRUE(sites.WriteSite(kSite, site));
            main.ServerTextEdited(kSite);
        } else {
            main.ServerTextEdited(server.host + ":slow:pw:" + std::to_string(server.port));
        }
        main.btnConnectClick();
        return Idle();
    }
    bool Idle(std::uint32_t ms = 30000) {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             ms) &&
               main.State == ssIdle;
    }
    bool FileMoving() {
        return loop.RunUntil(
            [&] {
                return main.Engine().BytesTransferred > 0 &&
                       main.Engine().PendingOperation() == poDownload;
            },
            10000);
    }
    std::string Log() const {
        std::string text;
        for (const auto& [line, colour] : ui.log) text += line + "\n";
        return text;
    }
};

// The entries the restart file holds, or nothing when there is no file.
std::optional<std::vector<TQueueEntry>> RestartEntries(const Machine& m) {
    std::string text;
    if (!ReadWholeFile(RestartFilePath(m.DataPath()), text)) return std::nullopt;
    return ParseQueueFile(text, kRestartFileName).entries;
}

// The sources of entries, which is what a failed comparison shows.
std::vector<std::string> Sources(const std::optional<std::vector<TQueueEntry>>& entries) {
    std::vector<std::string> sources;
    if (entries)
        for (const TQueueEntry& entry : *entries) sources.push_back(entry.Source);
    return sources;
}

// A folder of the fault server's tree with one file of `large` bytes first (at the throttled rate,
// 64 KB a second) and `small` files of a few bytes after it; removed at the end of the test.
struct ServedBatch {
    std::string folder = "/upload/restart-" + std::to_string(::getpid());
    std::vector<std::string> names;
    ServedBatch(size_t large, int small, bool largeLast = false) {
        std::filesystem::create_directories(ServerRoot(Pyftpdlib()) + folder);
        std::string error;
        for (int i = 0; i < small; ++i) {
            names.push_back("small-" + std::to_string(i) + ".txt");
            EXPECT_TRUE(WriteFileAtomically(Path(names.back()), "small " + std::to_string(i), 0644,
                                            false, error));
        }
        names.insert(largeLast ? names.end() : names.begin(), "large.bin");
        EXPECT_TRUE(
            WriteFileAtomically(Path("large.bin"), std::string(large, 'L'), 0644, false, error));
    }
    ~ServedBatch() { std::filesystem::remove_all(ServerRoot(Pyftpdlib()) + folder); }
    std::string Path(const std::string& name) const {
        return ServerRoot(Pyftpdlib()) + folder + "/" + name;
    }
    void Queue(TfrmMain& main, const Machine& m) const {
        for (const std::string& name : names)
            main.Enqueue({qkFileDownload, folder + "/" + name, "", m.local.File(name)});
    }
};

// A batch against a stored site is offered again at the next start when the run was halted or the
// program ended in the middle of it, with the entries still to do; a batch of a typed address, and
// entries merely queued when the program ends, are not.
TEST(RestartFileRun, WhatEachEndOfASessionLeavesForTheNextStart) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    enum class End { Halt, QuitMidRun, QuitIdle };
    struct Case {
        const char* what;
        bool storedSite;
        End end;
        bool kept;
    } cases[] = {
        {"stored site, halted", true, End::Halt, true},
        {"stored site, program ended mid-run", true, End::QuitMidRun, true},
        {"stored site, program ended idle with entries queued", true, End::QuitIdle, false},
        {"typed address, halted", false, End::Halt, false},
        {"typed address, program ended mid-run", false, End::QuitMidRun, false},
    };
    const ServedBatch batch(160 * 1024, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        std::vector<TQueueEntry> left;
        {
            Desktop first(m);
            first.Start();
            ASSERT_TRUE(first.Connect(c.storedSite)) << first.Log();
            batch.Queue(first.main, m);
            if (c.end != End::QuitIdle) {
                first.main.StartQueueRun();
                ASSERT_TRUE(first.FileMoving()) << first.Log();
            }
            if (c.end == End::Halt) {
                first.ui.answer = DialogResult::Yes;
                first.main.HaltCommand();
                ASSERT_TRUE(first.Idle()) << first.Log();
                ASSERT_EQ(first.main.Queue().Count(), batch.names.size() - 1) << first.Log();
            }
            left = first.main.Queue().Entries();
            first.main.EndSession();
            EXPECT_EQ(first.ui.messages.size(), c.end == End::Halt ? 1u : 0u);
        }
        const auto kept = RestartEntries(m);
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept && c.kept) {
            // Entries done before the halt are not kept; the last ones are what is left.
            ASSERT_GE(kept->size(), left.size()) << testing::PrintToString(Sources(kept));
            EXPECT_EQ(
                std::vector<TQueueEntry>(kept->end() - static_cast<long>(left.size()), kept->end()),
                left)
                << testing::PrintToString(Sources(kept));
        }

        Desktop next(m);
        next.ui.answer = DialogResult::No;
        next.Start();
        EXPECT_EQ(next.ui.messages, c.kept ? std::vector<std::string>{RestartQuestion(kSite)}
                                           : std::vector<std::string>{});
        EXPECT_TRUE(next.main.Queue().Empty()) << "No leaves the batch where it is";
    }
}

// The file keeps exactly the entries still to do: after a halt, what the halted run had done is
// not in it, whatever the throttle of its writes held back.
TEST(RestartFileRun, AHaltedRunKeepsExactlyTheEntriesLeft) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const ServedBatch batch(160 * 1024, 2);
    Machine m;
    Desktop d(m);
    d.Start();
    ASSERT_TRUE(d.Connect(true)) << d.Log();
    batch.Queue(d.main, m);
    d.main.StartQueueRun();
    ASSERT_TRUE(d.FileMoving()) << d.Log();
    d.ui.answer = DialogResult::Yes;
    d.main.HaltCommand();
    ASSERT_TRUE(d.Idle()) << d.Log();
    ASSERT_EQ(d.main.Queue().Count(), 2u);
    EXPECT_EQ(Sources(RestartEntries(m)), Sources(d.main.Queue().Entries()));
    EXPECT_TRUE(RestartEntries(m) == d.main.Queue().Entries());
    EXPECT_EQ(d.ini.ReadString("Queue", "Site", ""), kSite);
}

// Writes of the restart file are spaced a second apart in a run of many small files; the last of
// them is not left behind: within about a second the file holds what the queue holds, while the
// run is still going.
TEST(RestartFileRun, TheFileCatchesUpWithTheQueueAfterABurstOfSmallFiles) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const ServedBatch batch(320 * 1024, 12, true);
    Machine m;
    Desktop d(m);
    d.Start();
    ASSERT_TRUE(d.Connect(true)) << d.Log();
    batch.Queue(d.main, m);
    d.main.StartQueueRun();
    ASSERT_TRUE(d.loop.RunUntil([&] { return d.main.Queue().Count() == 1; }, 10000)) << d.Log();
    ASSERT_TRUE(d.main.TransferInProgress());
    const std::vector<TQueueEntry> last = d.main.Queue().Entries();
    EXPECT_TRUE(d.loop.RunUntil([&] { return RestartEntries(m) == last; }, 1500))
        << testing::PrintToString(Sources(RestartEntries(m)));
    EXPECT_TRUE(d.main.TransferInProgress()) << "caught up by the run, not by its end";
    ASSERT_TRUE(d.Idle()) << d.Log();
    EXPECT_TRUE(d.main.Queue().Empty());
    EXPECT_FALSE(RestartEntries(m)) << "a finished batch leaves nothing to restart";
}

// A batch kept from an earlier program, not taken back (answered No), belongs to its own resume: a
// run against another stored site neither overwrites nor deletes it, whether that run finishes or
// the program ends in the middle of it.
TEST(RestartFileRun, AKeptBatchOutlivesRunsOfOtherStoredSites) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const ServedBatch batch(160 * 1024, 2);
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "the other run finishes" : "the program ends during the other run");
        Machine m;
        const std::vector<TQueueEntry> kept = {
            {qkFileDownload, "/pub/one.bin", "1,000", m.local.File("one.bin")},
            {qkFileUpload, m.local.File("two.bin"), "2,000", "/pub/two.bin"},
        };
        std::string error;
        ASSERT_TRUE(WriteRestartFile(m.DataPath(), kept, error)) << error;
        {
            Desktop d(m);
            d.ini.WriteString("Queue", "Site", "Earlier");
            d.ui.answer = DialogResult::No;
            d.Start();
            ASSERT_EQ(d.ui.messages, std::vector<std::string>{RestartQuestion("Earlier")});
            ASSERT_TRUE(d.Connect(true)) << d.Log();
            batch.Queue(d.main, m);
            d.main.StartQueueRun();
            ASSERT_TRUE(d.FileMoving()) << d.Log();
            EXPECT_EQ(Sources(RestartEntries(m)), Sources(kept)) << "overwritten during the run";
            if (finish) {
                ASSERT_TRUE(d.Idle()) << d.Log();
            }
            d.main.EndSession();
            EXPECT_EQ(d.main.Queue().Empty(), finish);
        }
        EXPECT_EQ(Sources(RestartEntries(m)), Sources(kept));
        EXPECT_TRUE(RestartEntries(m) == kept);
        Desktop next(m);
        EXPECT_EQ(next.ini.ReadString("Queue", "Site", ""), "Earlier");
    }
}

// A restart file with no site in the settings file (another program's, or one whose settings were
// reset): Yes brings the entries back into the queue, and there is nowhere to connect to; the
// address typed into the server box is not it.
TEST(RestartFileRun, WithoutASiteYesLoadsTheBatchAndConnectsNowhere) {
    FakeFtpServer typed;
    typed.Answer({{"*", "230 ok"}});
    Machine m;
    const std::vector<TQueueEntry> batch = {
        {qkFileDownload, "/pub/one.bin", "1,000", m.local.File("one.bin")},
        {qkFileUpload, m.local.File("two.bin"), "2,000", "/pub/two.bin"},
    };
    std::string error;
    ASSERT_TRUE(WriteRestartFile(m.DataPath(), batch, error)) << error;
    Desktop d(m);
    d.main.ServerTextEdited("127.0.0.1:u:p:" + std::to_string(typed.port()));
    d.ui.answer = DialogResult::Yes;
    d.Start();
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.main.Queue().Entries(), batch);
    d.loop.RunUntil([] { return false; }, 500);
    EXPECT_EQ(typed.Connections(), 0) << typed.Describe();
    EXPECT_EQ(d.main.State, ssDisconnected);
    EXPECT_EQ(d.main.PendingAction(), paNone);
    EXPECT_FALSE(RestartEntries(m)) << "loaded, so gone";
}

}  // namespace
}  // namespace quillon::test
