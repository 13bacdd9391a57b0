/*
 * Tests the fixed-position site options string in both directions. DecodeSiteOptions turns a
 * string into SiteOptions, and the string's length decides which of three groups (basic, extended,
 * login) are read. EncodeSiteOptions builds the string from the editor's SiteOptionControls, and
 * ShowSiteOptions fills those controls back from a string. A dash anywhere swaps the whole string
 * for a default, and characters that are not valid digits fall back to neutral values. A separate
 * mapping turns server-type list positions into the server type enumeration.
 */
#include "sites/SiteOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::test {
namespace {

using S = SiteSwitch;

// The table gives the layout, by position: 0 transfer mode, 1 anti-idle, 2 restore transfers, 3
// log, 4 rename rules, 5 show hidden, 6–7 a two-digit server type index, 8 PASV, 9 REST probe
// mode, 10 S/Key, 11 APPE, 12 disable proxy. Three-way switches read 1 as On, 2 as Off and 0 as
// UseGlobal. Transfer mode digit 3 also decodes as Automatic.
TEST(SiteOptions, EveryPositionOfAFullString) {
    // Each case changes one field from a neutral all-"0" string.
    struct Case {
        const char* options;
        void (*expect)(const SiteOptions&);
    } cases[] = {
        {"000000000000000",
         [](const SiteOptions& o) {
             EXPECT_EQ(o.transferMode, TransferModeSwitch::Ascii);
             EXPECT_EQ(o.antiIdle, S::UseGlobal);
             EXPECT_FALSE(o.renameRules);
             EXPECT_EQ(o.serverTypeIndex, 0);
             EXPECT_EQ(o.restProbeMode, 0);
             EXPECT_FALSE(o.sKey);
             EXPECT_FALSE(o.disableProxy);
         }},
        {"100000000000000",
         [](const SiteOptions& o) { EXPECT_EQ(o.transferMode, TransferModeSwitch::Binary); }},
        {"200000000000000",
         [](const SiteOptions& o) { EXPECT_EQ(o.transferMode, TransferModeSwitch::Automatic); }},
        {"300000000000000",
         [](const SiteOptions& o) { EXPECT_EQ(o.transferMode, TransferModeSwitch::Automatic); }},
        {"010000000000000", [](const SiteOptions& o) { EXPECT_EQ(o.antiIdle, S::On); }},
        {"020000000000000", [](const SiteOptions& o) { EXPECT_EQ(o.antiIdle, S::Off); }},
        {"001000000000000", [](const SiteOptions& o) { EXPECT_EQ(o.restoreTransfers, S::On); }},
        {"002000000000000", [](const SiteOptions& o) { EXPECT_EQ(o.restoreTransfers, S::Off); }},
        {"000100000000000", [](const SiteOptions& o) { EXPECT_EQ(o.log, S::On); }},
        {"000200000000000", [](const SiteOptions& o) { EXPECT_EQ(o.log, S::Off); }},
        {"000010000000000", [](const SiteOptions& o) { EXPECT_TRUE(o.renameRules); }},
        {"000001000000000", [](const SiteOptions& o) { EXPECT_EQ(o.showHidden, S::On); }},
        {"000002000000000", [](const SiteOptions& o) { EXPECT_EQ(o.showHidden, S::Off); }},
        {"000000220000000", [](const SiteOptions& o) { EXPECT_EQ(o.serverTypeIndex, 22); }},
        {"000000030000000", [](const SiteOptions& o) { EXPECT_EQ(o.serverTypeIndex, 3); }},
        {"000000001000000", [](const SiteOptions& o) { EXPECT_EQ(o.usePasv, S::On); }},
        {"000000002000000", [](const SiteOptions& o) { EXPECT_EQ(o.usePasv, S::Off); }},
        {"000000000100000", [](const SiteOptions& o) { EXPECT_EQ(o.restProbeMode, 1); }},
        {"000000000200000", [](const SiteOptions& o) { EXPECT_EQ(o.restProbeMode, 2); }},
        {"000000000010000", [](const SiteOptions& o) { EXPECT_TRUE(o.sKey); }},
        {"000000000001000", [](const SiteOptions& o) { EXPECT_EQ(o.useAppe, S::On); }},
        {"000000000002000", [](const SiteOptions& o) { EXPECT_EQ(o.useAppe, S::Off); }},
        {"000000000000100", [](const SiteOptions& o) { EXPECT_TRUE(o.disableProxy); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        SiteOptions o = DecodeSiteOptions(c.options);
        // Every case is 15 characters long, the one length at which all three groups count.
        EXPECT_TRUE(o.hasBasic && o.hasExtended && o.hasLogin);
        c.expect(o);
    }
}

// The length rules are shown case by case. Below 5 characters nothing counts, and 5 to 9 give the
// basic group only. Exactly 10 adds the extended group, and exactly 15 adds the login group. The
// other lengths shown from 11 up (11, 14, 16) keep only the basic group.
TEST(SiteOptions, LengthRulesDecideWhichGroupsCount) {
    struct Case {
        std::string options;
        bool basic, extended, login;
    } cases[] = {
        {"", false, false, false},
        {"1111", false, false, false},
        {"11111", true, false, false},
        {"111111111", true, false, false},
        {"1111111111", true, true, false},
        {"11111111111", true, false, false},
        {"11111111111111", true, false, false},
        {"111111111111111", true, true, true},
        {"1111111111111111", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        SiteOptions o = DecodeSiteOptions(c.options);
        EXPECT_EQ(o.hasBasic, c.basic);
        EXPECT_EQ(o.hasExtended, c.extended);
        EXPECT_EQ(o.hasLogin, c.login);
        // Positions of a group that does not count keep their neutral values.
        if (!c.basic) {
            // One field per group is spot-checked: transfer mode for basic, PASV for extended,
            // S/Key for login.
            EXPECT_FALSE(o.transferMode.has_value());
        }
        if (!c.extended) {
            EXPECT_EQ(o.usePasv, S::UseGlobal);
        }
        if (!c.login) {
            EXPECT_FALSE(o.sKey);
        }
    }
}

TEST(SiteOptions, TenCharactersLeaveSKeyAppeAndProxyAtDefaults) {
    // Ten characters decode basic and extended: Binary from position 0, show hidden On from 5,
    // server index "01" = 1 from 6–7, PASV Off from 8 and REST probe 1 from 9. The login fields
    // stay at their defaults.
    SiteOptions o = DecodeSiteOptions("1111110121");
    EXPECT_EQ(o.transferMode, TransferModeSwitch::Binary);
    EXPECT_EQ(o.showHidden, S::On);
    EXPECT_EQ(o.serverTypeIndex, 1);
    EXPECT_EQ(o.usePasv, S::Off);
    EXPECT_EQ(o.restProbeMode, 1);
    EXPECT_FALSE(o.sKey);
    EXPECT_EQ(o.useAppe, S::UseGlobal);
    EXPECT_FALSE(o.disableProxy);
}

TEST(SiteOptions, ADashAnywhereStandsForTheDefaultString) {
    // Each damaged string decodes exactly like this default, whatever its length. The 18-character
    // sample would otherwise keep only the basic group, but here it gets all three.
    SiteOptions expected = DecodeSiteOptions("300000000000000");
    for (const char* damaged : {"-", "1-1", "111111111111-11", "12121212121212121-"})
        EXPECT_EQ(DecodeSiteOptions(damaged), expected) << damaged;
    EXPECT_EQ(expected.transferMode, TransferModeSwitch::Automatic);
    EXPECT_TRUE(expected.hasLogin);
}

TEST(SiteOptions, CharactersThatAreNotDigitsFallBackSafely) {
    // Position 0 'x' is no list index, so transfer mode stays unset. '9' at 1 and 'a' at 2 are
    // neither 1 nor 2, so those switches stay UseGlobal. 'b' at 4 turns rename rules on.
    SiteOptions o = DecodeSiteOptions("x9a7b12zz1cQ9y00");  // 16 characters: basic group only
    EXPECT_FALSE(o.transferMode.has_value());
    EXPECT_EQ(o.antiIdle, S::UseGlobal);
    EXPECT_EQ(o.restoreTransfers, S::UseGlobal);
    EXPECT_TRUE(o.renameRules);

    // Indexed: position 0 '9' is past the transfer list, and positions 6–7 hold "z9", which is not
    // a number. Position 8 'q' leaves PASV at UseGlobal, and position 9 '9' is kept as it is. 'q'
    // at 10 and 12 leave S/Key and proxy off.
    o = DecodeSiteOptions("9a9x9zz9q9q9q00");
    EXPECT_FALSE(o.transferMode.has_value()) << "a list index beyond the list";
    EXPECT_EQ(o.serverTypeIndex, 0) << "not digits: auto-detect";
    EXPECT_EQ(o.restProbeMode, 9) << "a digit is taken as it is";
    EXPECT_EQ(o.usePasv, S::UseGlobal);
    EXPECT_FALSE(o.sKey);
    EXPECT_FALSE(o.disableProxy);
    EXPECT_EQ(DecodeSiteOptions("000000990000000").serverTypeIndex, 0) << "beyond the list";
    // At 11 characters the extended group does not count, so the '9' at position 9 is ignored.
    EXPECT_EQ(DecodeSiteOptions("00000000092").restProbeMode, 0) << "11 characters";
    // Unlike a digit, a non-digit at position 9 gives REST probe mode 0.
    EXPECT_EQ(DecodeSiteOptions("000000000x00000").restProbeMode, 0);
}

TEST(SiteOptions, EncodingTheEditorsControls) {
    SiteOptionControls c;
    // Default controls encode to the same string that a dash decodes to.
    EXPECT_EQ(EncodeSiteOptions(c), "300000000000000");

    c.transferMode = -1;
    c.serverType = -1;
    EXPECT_EQ(EncodeSiteOptions(c), "300000000000000") << "unselected lists";

    // Traced: 1, On→1, Off→2, On→1, true→1, Off→2, "12", On→1, Off→2, true→1, Off→2, true→1, then
    // "00" for the two unused positions. This gives "112112121212100". The resume control fills
    // position 9, the REST probe position.
    c.transferMode = 1;
    c.antiIdle = S::On;
    c.restoreState = S::Off;
    c.log = S::On;
    c.renameExtensions = true;
    c.showHidden = S::Off;
    c.serverType = 12;
    c.usePasv = S::On;
    c.resume = S::Off;
    c.sKey = true;
    c.useAppe = S::Off;
    c.disableProxy = true;
    EXPECT_EQ(EncodeSiteOptions(c), "112112121212100");
    // A one-digit server type is zero-padded so positions 6–7 always hold two digits.
    c.serverType = 7;
    EXPECT_EQ(EncodeSiteOptions(c).substr(6, 2), "07");
}

TEST(SiteOptions, EditorShowsWhatItEncodes) {
    // For these values ShowSiteOptions gives back exactly the controls that were encoded, so the
    // editor shows what it stores.
    SiteOptionControls c;
    c.transferMode = 2;
    c.antiIdle = S::Off;
    c.log = S::On;
    c.showHidden = S::On;
    c.serverType = 21;
    c.resume = S::On;
    c.useAppe = S::Off;
    c.sKey = true;
    SiteOptionControls shown;
    ShowSiteOptions(EncodeSiteOptions(c), shown);
    EXPECT_EQ(shown, c);
}

TEST(SiteOptions, EditorDisplayRulesForOddDigits) {
    SiteOptionControls c;
    // Positions: 0 'x', then 6–7 "9x" (not a number, so server type 0). 8 '9', 9 '7', 10 '9', 11
    // 'x', 12 '9'. Rename at 4 is '9' and reads as on, while S/Key and proxy '9' read as off.
    ShowSiteOptions("x797959x979x900", c);
    EXPECT_EQ(c.transferMode, 3);
    EXPECT_EQ(c.antiIdle, S::Off) << "three-way digits other than 0 and 1 show as off";
    EXPECT_EQ(c.restoreState, S::Off);
    EXPECT_EQ(c.log, S::Off);
    EXPECT_TRUE(c.renameExtensions) << "anything but 0 is on";
    EXPECT_EQ(c.showHidden, S::Off);
    EXPECT_EQ(c.serverType, 0);
    EXPECT_EQ(c.usePasv, S::Off);
    EXPECT_EQ(c.resume, S::Off);
    EXPECT_FALSE(c.sKey);
    EXPECT_EQ(c.useAppe, S::UseGlobal) << "APPE: anything but 1 and 2 is undetermined";
    EXPECT_FALSE(c.disableProxy);
}

// A 5-character string covers only the basic controls, so controls outside it keep the values they
// had instead of being reset.
TEST(SiteOptions, EditorKeepsControlsTheStringDoesNotCover) {
    SiteOptionControls c;
    c.serverType = 5;
    c.useAppe = S::On;
    c.disableProxy = true;
    ShowSiteOptions("11111", c);
    EXPECT_EQ(c.transferMode, 1);
    EXPECT_EQ(c.serverType, 5);
    EXPECT_EQ(c.useAppe, S::On);
    EXPECT_TRUE(c.disableProxy);
}

// List index 3, shown as "Windows NT", maps to ftpstWin2K. Indices outside the mapped range, such
// as 23 or -1, give auto-detect.
TEST(SiteOptions, ServerTypeListMatchesTheEnumeration) {
    const auto& names = ServerTypeListNames();
    EXPECT_STREQ(names.front(), "自动侦测");
    EXPECT_STREQ(names[3], "Windows NT");
    EXPECT_STREQ(names.back(), "Netware");
    EXPECT_EQ(ServerTypeFromListIndex(0), ftpstAutoDetect);
    EXPECT_EQ(ServerTypeFromListIndex(3), ftpstWin2K);
    EXPECT_EQ(ServerTypeFromListIndex(20), ftpstUnixHidden);
    EXPECT_EQ(ServerTypeFromListIndex(22), ftpSTNetware);
    EXPECT_EQ(ServerTypeFromListIndex(23), ftpstAutoDetect);
    EXPECT_EQ(ServerTypeFromListIndex(-1), ftpstAutoDetect);
}

}  // namespace
}  // namespace quillon::test
