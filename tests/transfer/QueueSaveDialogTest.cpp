/*
 * Tests the queue save dialog: InitialQueueSaveDialog fills its state from a source of session
 * flag, host, port, user and password, and SaveQueueFromDialog writes the file that state chooses.
 * With a session, host fields are enabled and host data is included, so the site-queue format is
 * written; without one the plain queue format is written.
 */
#include "transfer/QueueSaveDialog.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "transfer/QueueFileFormat.h"

namespace quillon::test {
namespace {

TEST(QueueSaveDialogStart, ASessionFillsTheHostDataAndChoosesTheSiteQueue) {
    struct Case {
        TQueueSaveSource source;
        bool enabled;
        bool anonymous;
        const char* user;
    } cases[] = {
        {{true, "h", "21", "bob", "pw"}, true, false, "bob"},
        {{true, "h", "21", "anonymous", "me@x"}, true, true, ""},
        {{true, "h", "21", "", ""}, true, true, ""},
        {{false, "h", "21", "bob", "pw"}, false, false, ""},
    };
    for (const auto& c : cases) {
        TQueueSaveDialogState state = InitialQueueSaveDialog(c.source);
        EXPECT_EQ(state.hostFieldsEnabled, c.enabled) << c.source.user;
        EXPECT_EQ(state.withHostData, c.enabled) << c.source.user;
        EXPECT_EQ(state.host.anonymous, c.anonymous) << c.source.user;
        EXPECT_EQ(state.host.user, c.user);
        // In these cases the dial list holds just the one placeholder entry.
        EXPECT_EQ(state.dialEntries, std::vector<std::string>{"<无>"});
    }
}

TEST(QueueSaveDialogStart, TheChosenFormatDecidesTheFile) {
    TempDir dir;
    std::vector<TQueueEntry> entries = {{qkFileDownload, "/pub/a", "1", "/home/u/a"}};
    std::string error;
    // The written format is checked by reading the file back with DetectQueueFileFormatOf rather
    // than by its extension.
    for (bool session : {true, false}) {
        TQueueSaveDialogState state = InitialQueueSaveDialog({session, "h", "", "u", "p"});
        std::string path = dir.File(session ? "a.qsq" : "a.qqf");
        ASSERT_TRUE(SaveQueueFromDialog(state, path, entries, error)) << error;
        EXPECT_EQ(DetectQueueFileFormatOf(path, error),
                  session ? TQueueFileFormat::SiteQueue : TQueueFileFormat::Queue);
    }
}

}  // namespace
}  // namespace quillon::test
