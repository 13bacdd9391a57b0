/*
 * Round-trips WindowLayout through an IniFile using LoadWindowLayout and SaveWindowLayout. The
 * tests fix the defaults that zero or unparsable values fall back to. They also check how the
 * WindowCloseState given at save time decides both the stored window state and whether position
 * and size are written. Finally they check how the two boolean arguments of SaveWindowLayout
 * decide which column widths are stored. Moved builds a layout that differs from the defaults in
 * many fields, so a field dropped on the round trip shows up as an inequality.
 */
#include "settings/WindowLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace quillon::test {
namespace {

using Mode = IniFile::Mode;

TEST(WindowLayout, DefaultsAndZeroSizes) {
    TempDir dir;
    // Both sizes are 0 and WindowState=x is not a number, yet the result must equal a
    // default-constructed WindowLayout, so these values fall back to defaults instead of being
    // kept.
    dir.Write("q.ini", "[Setup]\nServerSize=0\nRemoteSize=0\nWindowState=x\n");
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    WindowLayout l = LoadWindowLayout(file);
    EXPECT_EQ(l, WindowLayout{});
    EXPECT_EQ(l.windowState, 3) << "maximised";
    EXPECT_EQ(l.serverSize, 150) << "0 means 150";
    EXPECT_EQ(l.remoteSize, 0) << "half the window width";
    EXPECT_EQ(l.localNameWidth, 150);
    EXPECT_EQ(l.remoteAttrWidth, 65);
    EXPECT_EQ(l.localIcon, 3);
    EXPECT_TRUE(l.sortRemoteAscend);
}

WindowLayout Moved() {
    WindowLayout l;
    l.top = 11;
    l.left = 22;
    l.width = 1033;
    l.height = 744;
    l.remoteSize = 500;
    l.queueSize = 300;
    l.serverSize = 200;
    l.queueVisible = false;
    l.showToolbar = false;
    l.showInfoPanel = false;
    l.showLinks = false;
    l.showQueue = false;
    l.resolveFile = true;
    l.sortLocalColumn = 2;
    l.sortLocalAscend = false;
    l.sortRemoteColumn = 3;
    l.sortRemoteAscend = false;
    l.localIcon = 1;
    l.remoteIcon = 2;
    l.localNameWidth = 201;
    l.localSizeWidth = 76;
    l.localDateWidth = 121;
    l.remoteNameWidth = 202;
    l.remoteSizeWidth = 77;
    l.remoteDateWidth = 122;
    l.remoteAttrWidth = 66;
    return l;
}

TEST(WindowLayout, WindowStateAtExit) {
    struct Case {
        const char* name;
        WindowCloseState close;
        int state;
        bool geometryStored;
    } cases[] = {
        {"active, normal", {true, WindowShowState::Normal}, 1, true},
        {"active, maximised", {true, WindowShowState::Maximised}, 2, false},
        {"minimised", {true, WindowShowState::Minimised}, 2, false},
        {"another window active", {false, WindowShowState::Normal}, 2, false},
    };
    // Only an active window in normal state stores state 1 and its geometry. Every other case
    // stores state 2 and leaves the seeded Top=1 and Height=4 untouched, so a maximised or
    // minimised position never overwrites the last normal one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("q.ini", "[Setup]\nTop=1\nLeft=2\nWidth=3\nHeight=4\n");
        IniFile file(dir.File("q.ini"), Mode::WriteThrough);
        ASSERT_TRUE(SaveWindowLayout(file, Moved(), c.close, true, true));
        WindowLayout back = LoadWindowLayout(file);
        EXPECT_EQ(back.windowState, c.state);
        EXPECT_EQ(back.top, c.geometryStored ? 11 : 1);
        EXPECT_EQ(back.height, c.geometryStored ? 744 : 4);
        // The seed text has no Version key, so this value can only come from SaveWindowLayout
        // itself.
        EXPECT_EQ(file.ReadString("Setup", "Version", ""), "2.7.6");
    }
}

TEST(WindowLayout, EverythingReadsBackWhenColumnsAreSizedByHand) {
    TempDir dir;
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    // With both flags false every column width is written. A default WindowCloseState must behave
    // like the active normal case, since the expected layout is Moved() with state 1.
    ASSERT_TRUE(SaveWindowLayout(file, Moved(), WindowCloseState{}, false, false));
    WindowLayout expected = Moved();
    expected.windowState = 1;
    EXPECT_EQ(LoadWindowLayout(file), expected);
}

TEST(WindowLayout, ColumnWidthsAreStoredOnlyWithoutAutomaticSizing) {
    TempDir dir;
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    // Passing true then false leaves LocalNameWidth unwritten but still stores RemoteAttrWidth 66.
    // The next save passes false then true and does store LocalDateWidth 121.
    ASSERT_TRUE(SaveWindowLayout(file, Moved(), WindowCloseState{}, true, false));
    EXPECT_FALSE(file.KeyExists("Setup", "LocalNameWidth"));
    EXPECT_EQ(file.ReadInteger("Setup", "RemoteAttrWidth", 0), 66);
    ASSERT_TRUE(SaveWindowLayout(file, Moved(), WindowCloseState{}, false, true));
    EXPECT_EQ(file.ReadInteger("Setup", "LocalDateWidth", 0), 121);
}

}  // namespace
}  // namespace quillon::test
