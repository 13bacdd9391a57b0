/*
 * Checks the restart file qfile.dat and the "Queue" settings section. The file holds the queue
 * entries an interrupted run left behind, and the section names the site they belong to. At exit
 * ShouldKeepInterruptedQueue decides and KeepInterruptedQueue writes both, and WriteRestartFile
 * rewrites the file whole after each step. At startup RestartQuestionAtStartup yields the question
 * to ask, and AnswerRestartQuestion loads entries into the queue and decides what stays on disk.
 */
#include "transfer/RestartFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "QueueHelpers.h"
#include "platform/Files.h"
#include "settings/SettingsLists.h"
#include "support/TempDir.h"
#include "support/UnreadableFile.h"
#include "transfer/QueueFile.h"

namespace quillon::test {
namespace {

// Two entries a run left over; the first one's remote folder, "/pub/new/", is the directory a
// resumed run is expected to start in.
const std::vector<TQueueEntry> kLeft = {
    {qkFileDownload, "/pub/new/报告.txt", "1,234", "/home/u/报告.txt"},
    {qkFolderDownload, "/pub/new/docs", "", "/home/u/docs/"},
};

class RestartFileTest : public ::testing::Test {
  protected:
    std::string Data() const { return dir.path() + "/"; }
    // Each call opens the same ini file anew in write-through mode, so a fresh instance shows what
    // an earlier one actually put on disk.
    IniFile Settings() const {
        return IniFile(dir.File("quillon.ini"), IniFile::Mode::WriteThrough);
    }

    TempDir dir;
};

TEST_F(RestartFileTest, ExitKeepsTheQueueAndTheSiteOnlyDuringARunOfAStoredSite) {
    // Only true, true and a nonzero count keep the queue; turning either flag off or leaving no
    // entries drops it.
    EXPECT_TRUE(ShouldKeepInterruptedQueue(true, true, 2));
    EXPECT_FALSE(ShouldKeepInterruptedQueue(false, true, 2));
    EXPECT_FALSE(ShouldKeepInterruptedQueue(true, false, 2));
    EXPECT_FALSE(ShouldKeepInterruptedQueue(true, true, 0));

    IniFile settings = Settings();
    std::string error;
    ASSERT_TRUE(KeepInterruptedQueue(Data(), settings, "My Site", kLeft, error)) << error;
    EXPECT_EQ(ParseQueueFile(dir.Read("qfile.dat"), "q").entries, kLeft);
    EXPECT_EQ(ReadQueueSite(Settings()), "My Site");
}

TEST_F(RestartFileTest, EachStepReplacesTheFileWhole) {
    std::string error;
    ASSERT_TRUE(WriteRestartFile(Data(), kLeft, error)) << error;
    ASSERT_TRUE(WriteRestartFile(Data(), {kLeft[1]}, error)) << error;
    EXPECT_EQ(ParseQueueFile(dir.Read("qfile.dat"), "q").entries,
              std::vector<TQueueEntry>{kLeft[1]});
    EXPECT_TRUE(DeleteRestartFile(Data()));
    EXPECT_FALSE(RestartFileExists(Data()));
    EXPECT_TRUE(DeleteRestartFile(Data())) << "nothing left to delete is fine";
}

TEST_F(RestartFileTest, AFailedRewriteSaysSoAndKeepsTheLastGoodFile) {
    std::string error;
    // A directory in the file's place makes the write fail; the error has to name qfile.dat, and
    // what is on disk there must not change.
    ASSERT_TRUE(mkdir(dir.File("qfile.dat").c_str(), 0700) == 0);
    std::string before = DiskState(dir.File("qfile.dat"));
    EXPECT_FALSE(WriteRestartFile(Data(), kLeft, error));
    EXPECT_NE(error.find("qfile.dat"), std::string::npos) << error;
    EXPECT_EQ(DiskState(dir.File("qfile.dat")), before);
}

TEST_F(RestartFileTest, StartUpWithoutAFileErasesTheQueueSection) {
    IniFile settings = Settings();
    WriteQueueSite(settings, "Old");
    // With no restart file there is nothing to ask, and a stale Queue section is removed as well.
    EXPECT_FALSE(RestartQuestionAtStartup(Data(), settings).has_value());
    EXPECT_FALSE(Settings().SectionExists("Queue"));
}

TEST_F(RestartFileTest, TheAnswerDecidesWhatIsLoadedKeptAndErased) {
    // Yes keeps the file and its site for the resumed run, which deletes them at its end; without
    // a site there is nothing to resume at, and the file goes once loaded.
    struct Case {
        TRestartAnswer answer;
        const char* site;
        size_t loaded;
        bool fileKept;
        bool sectionKept;
    } cases[] = {
        {TRestartAnswer::Yes, "My Site", 2, true, true},
        {TRestartAnswer::Yes, "", 2, false, false},
        {TRestartAnswer::No, "My Site", 0, true, true},
        {TRestartAnswer::Cancel, "My Site", 0, true, false},
    };
    for (const auto& c : cases) {
        IniFile settings = Settings();
        std::string error;
        ASSERT_TRUE(KeepInterruptedQueue(Data(), settings, "My Site", kLeft, error));
        // An empty site comes from erasing the section after a normal keep, so the question quotes
        // an empty name.
        if (*c.site == '\0') EraseQueueSite(settings);
        std::optional<std::string> question = RestartQuestionAtStartup(Data(), settings);
        ASSERT_TRUE(question.has_value());
        EXPECT_EQ(*question, "一批量传输到 \"" + std::string(c.site) +
                                 "\" 没有完成.你要立即连接并完成这个传输吗?");

        TTransferQueue queue;
        TQueueLog log;
        // Yes loads both entries, No and Cancel load nothing, and of these only Cancel erases the
        // section while the file is kept.
        TRestartOutcome outcome = AnswerRestartQuestion(c.answer, Data(), settings, queue, log);
        EXPECT_EQ(outcome.loaded, c.loaded);
        EXPECT_EQ(queue.Count(), c.loaded);
        EXPECT_FALSE(outcome.loadFailed);
        EXPECT_EQ(outcome.keptForResume, c.answer == TRestartAnswer::Yes && *c.site != '\0');
        EXPECT_EQ(RestartFileExists(Data()), c.fileKept);
        EXPECT_EQ(Settings().SectionExists("Queue"), c.sectionKept);
        if (c.answer == TRestartAnswer::Yes) {
            EXPECT_EQ(queue.Entries(), kLeft);
            EXPECT_EQ(outcome.initialDirectory, "/pub/new/");
        }
        // Clears the file so the next case starts from nothing.
        DeleteRestartFile(Data());
    }
}

TEST_F(RestartFileTest, AFileThatYieldsNothingIsReported) {
    // Two blank lines make a readable file with no entries, which counts as a failed load.
    dir.Write("qfile.dat", "\n\n");
    IniFile settings = Settings();
    TTransferQueue queue;
    TQueueLog log;
    TRestartOutcome outcome =
        AnswerRestartQuestion(TRestartAnswer::Yes, Data(), settings, queue, log);
    EXPECT_TRUE(outcome.loadFailed);
    EXPECT_STREQ(kRestartLoadFailedMessage, "无法载入队列数据文件.");
}

TEST_F(RestartFileTest, ADamagedFileIsKeptAfterWhatCouldBeLoaded) {
    // The second line of this file starts with "oops" where a kind belongs; only the entry before
    // it is loaded, the log names that second line, and the file is kept.
    dir.Write("qfile.dat",
              FormatQueueFile({kLeft[0]}) + "oops\x01/a\x01\x01/b\n" + FormatQueueFile({kLeft[1]}));
    IniFile settings = Settings();
    TTransferQueue queue = LetterQueue("z", {});
    TQueueLog log;
    TRestartOutcome outcome =
        AnswerRestartQuestion(TRestartAnswer::Yes, Data(), settings, queue, log);
    EXPECT_EQ(outcome.loaded, 1u);
    EXPECT_EQ(outcome.initialDirectory, "/pub/new/") << "from the first loaded entry";
    EXPECT_TRUE(RestartFileExists(Data()));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].Text.find("第 2 行"), std::string::npos) << log[0].Text;
}

}  // namespace
}  // namespace quillon::test
