/*
 * Checks that a TSettingsWriteReport watching an IniFile reports failed writes through its
 * callback once per run of failures, while the IniFile keeps the written values in memory.
 * UnwritableSettings points the file into a folder that does not exist and calls Watch in its
 * constructor, before any write, so every failure reaches the messages vector. The second test
 * creates the folder so RetryPending can write the kept values. It then removes the folder again
 * to show that the next failure produces a new message.
 */
#include "settings/SettingsWriteReport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "settings/Preferences.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// The settings file lives in a folder that is not there: every write fails, whoever runs the test
// (a read-only folder would not stop root).
struct UnwritableSettings {
    TempDir dir;
    std::string folder = dir.File("gone");
    IniFile file{folder + "/quillon.ini", IniFile::Mode::WriteThrough, true};
    TSettingsWriteReport report;
    std::vector<std::string> messages;

    UnwritableSettings() {
        // The lambda captures this, so the struct must stay where it was built; copying or moving
        // it would leave the callback writing into the old object.
        report.Watch(file, [this](const std::string& message) { messages.push_back(message); });
    }
};

TEST(SettingsWriteReport, AFailureIsReportedOnceAndTheValuesStayInMemory) {
    UnwritableSettings s;
    EXPECT_FALSE(s.file.WriteString(kSetupSection, "Email", "me@example.org"));
    EXPECT_FALSE(s.file.WriteInteger(kSetupSection, "Delay", 45));
    TPreferenceValues values;
    values.settings.retry = 3;
    const Settings stored = StorePreferences(s.file, values);

    ASSERT_EQ(s.messages.size(), 1u) << "three writes failed, one message";
    EXPECT_NE(s.messages[0].find(s.folder + "/quillon.ini"), std::string::npos) << s.messages[0];
    EXPECT_NE(s.messages[0].find("无法写入设置文件"), std::string::npos);
    EXPECT_TRUE(s.report.Failing());
    EXPECT_EQ(stored.retry, 3) << "the program runs on what was confirmed";
    // Nothing reached disk, yet the value reads back as 3 because the IniFile still holds it in
    // memory.
    EXPECT_EQ(s.file.ReadInteger(kSetupSection, "Retry", 0), 3);
    // The folder is still missing, so the retry fails and RetryPending returns false; the next
    // check shows that this repeat failure adds no message.
    EXPECT_FALSE(s.report.RetryPending());
    EXPECT_EQ(s.messages.size(), 1u) << "a retry that fails again says nothing new";
}

TEST(SettingsWriteReport, WhatWasKeptIsWrittenOnceTheFileCanBeWritten) {
    UnwritableSettings s;
    s.file.WriteInteger(kSetupSection, "Delay", 45);
    ASSERT_EQ(mkdir(s.folder.c_str(), 0700), 0);
    // Once mkdir succeeds, RetryPending writes the kept Delay=45 and clears Failing. A separate
    // IniFile reading the same path proves the value is on disk.
    EXPECT_TRUE(s.report.RetryPending());
    EXPECT_FALSE(s.report.Failing());
    IniFile reread(s.folder + "/quillon.ini", IniFile::Mode::WriteThrough);
    EXPECT_EQ(reread.ReadInteger(kSetupSection, "Delay", 0), 45);

    // A failure after the file was written again is news again.
    ASSERT_EQ(std::remove((s.folder + "/quillon.ini").c_str()), 0);
    // The file must be removed first, because rmdir refuses a folder that is not empty.
    ASSERT_EQ(rmdir(s.folder.c_str()), 0);
    s.file.WriteInteger(kSetupSection, "Delay", 46);
    EXPECT_EQ(s.messages.size(), 2u);
}

}  // namespace
}  // namespace quillon::test
