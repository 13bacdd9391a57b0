/*
 * Converts a site's options string both ways. DecodeSiteOptions turns it into the settings a
 * connect applies, and ShowSiteOptions loads it into the site editor's controls. EncodeSiteOptions
 * writes those controls back as 15 characters. Decode and Show first pass the string through
 * Normalised, then read each group of positions only when its length test passes, so a short
 * string leaves the later groups at their existing values. A list position read from positions 7-8
 * maps to a server type through ServerTypeFromListIndex.
 */
#include "sites/SiteOptions.h"

namespace quillon {

namespace {

// Read with the rules below, this string gives transfer position "3" (automatic on a connect) and
// "0" everywhere else, so every three-way switch uses the global setting and the rename rules are
// off.
constexpr std::string_view kDashReplacement = "300000000000000";

// The string the length rules apply to: a "-" anywhere marks a damaged string.
std::string_view Normalised(std::string_view options) {
    return options.find('-') == std::string_view::npos ? options : kDashReplacement;
}

// Any length from 5 upward covers positions 1-5, while the other groups need exact lengths; e.g. a
// 12-character string sets positions 1-5 and nothing else.
bool HasBasic(std::string_view s) {
    return s.size() > 4;
}
bool HasExtended(std::string_view s) {
    return s.size() == 10 || s.size() == 15;
}
bool HasLogin(std::string_view s) {
    return s.size() == 15;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Position 1-based, as the format is described.
char At(std::string_view s, int position) {
    // There is no bounds check, so callers ask only for positions that their length test has
    // already guaranteed.
    return s[static_cast<size_t>(position - 1)];
}

// Any character other than "1" or "2", "0" included, falls back to the global setting.
SiteSwitch ConnectSwitch(char c) {
    if (c == '1') return SiteSwitch::On;
    if (c == '2') return SiteSwitch::Off;
    return SiteSwitch::UseGlobal;
}

// -1 when the two characters are not a valid list position.
int ServerTypeIndexAt(std::string_view s) {
    // For example, "07" gives 7, while "23" and "99" reach the list size or beyond and give -1, as
    // does any non-digit.
    char high = At(s, 7), low = At(s, 8);
    if (!IsDigit(high) || !IsDigit(low)) return -1;
    int index = (high - '0') * 10 + (low - '0');
    return index < kServerTypeListSize ? index : -1;
}

// This is the reverse of ConnectSwitch for the three values, so UseGlobal is written as "0".
char SwitchDigit(SiteSwitch value) {
    switch (value) {
        case SiteSwitch::On:
            return '1';
        case SiteSwitch::Off:
            return '2';
        case SiteSwitch::UseGlobal:
            break;
    }
    return '0';
}

// Unlike ConnectSwitch, any character other than "0" or "1" shows as off, "2" included.
SiteSwitch EditorSwitch(char c) {
    if (c == '0') return SiteSwitch::UseGlobal;
    if (c == '1') return SiteSwitch::On;
    return SiteSwitch::Off;
}

}  // namespace

// Each group's fields are filled only when its flag is set; otherwise the SiteOptions defaults
// stay in place.
SiteOptions DecodeSiteOptions(std::string_view options) {
    std::string_view s = Normalised(options);
    SiteOptions o;
    if (HasBasic(s)) {
        o.hasBasic = true;
        switch (At(s, 1)) {
            case '0':
                o.transferMode = TransferModeSwitch::Ascii;
                break;
            case '1':
                o.transferMode = TransferModeSwitch::Binary;
                break;
            case '2':
            case '3':  // the list's "(用户预设)" entry connects in automatic mode
                o.transferMode = TransferModeSwitch::Automatic;
                break;
            // Any other character leaves transferMode unset.
            default:
                break;
        }
        o.antiIdle = ConnectSwitch(At(s, 2));
        o.restoreTransfers = ConnectSwitch(At(s, 3));
        o.log = ConnectSwitch(At(s, 4));
        o.renameRules = At(s, 5) != '0';
    }
    if (HasExtended(s)) {
        o.hasExtended = true;
        o.showHidden = ConnectSwitch(At(s, 6));
        int index = ServerTypeIndexAt(s);
        o.serverTypeIndex = index < 0 ? 0 : index;
        o.usePasv = ConnectSwitch(At(s, 9));
        // Any digit 0-9 is taken as it is, and a non-digit gives 0.
        o.restProbeMode = IsDigit(At(s, 10)) ? At(s, 10) - '0' : 0;
    }
    if (HasLogin(s)) {
        o.hasLogin = true;
        o.sKey = At(s, 11) == '1';
        o.useAppe = ConnectSwitch(At(s, 12));
        o.disableProxy = At(s, 13) == '1';
    }
    return o;
}

// Out-of-range list indexes are clamped first, e.g. an unselected mode (-1) becomes 3. Server type
// 14 is written as "1" then "4", which ServerTypeIndexAt reads back as 14.
std::string EncodeSiteOptions(const SiteOptionControls& c) {
    int mode = c.transferMode < 0 || c.transferMode > 3 ? 3 : c.transferMode;
    int server = c.serverType < 0 || c.serverType >= kServerTypeListSize ? 0 : c.serverType;
    std::string s;
    s.reserve(15);
    s += static_cast<char>('0' + mode);
    s += SwitchDigit(c.antiIdle);
    s += SwitchDigit(c.restoreState);
    s += SwitchDigit(c.log);
    s += c.renameExtensions ? '1' : '0';
    s += SwitchDigit(c.showHidden);
    s += static_cast<char>('0' + server / 10);
    s += static_cast<char>('0' + server % 10);
    s += SwitchDigit(c.usePasv);
    s += SwitchDigit(c.resume);
    s += c.sKey ? '1' : '0';
    s += SwitchDigit(c.useAppe);
    s += c.disableProxy ? '1' : '0';
    s += "00";
    return s;
}

void ShowSiteOptions(std::string_view options, SiteOptionControls& c) {
    std::string_view s = Normalised(options);
    if (HasBasic(s)) {
        char mode = At(s, 1);
        // A character outside "0"-"3" selects entry 3.
        c.transferMode = mode >= '0' && mode <= '3' ? mode - '0' : 3;
        c.antiIdle = EditorSwitch(At(s, 2));
        c.restoreState = EditorSwitch(At(s, 3));
        c.log = EditorSwitch(At(s, 4));
        c.renameExtensions = At(s, 5) != '0';
    }
    if (HasExtended(s)) {
        c.showHidden = EditorSwitch(At(s, 6));
        int index = ServerTypeIndexAt(s);
        c.serverType = index < 0 ? 0 : index;
        c.usePasv = EditorSwitch(At(s, 9));
        c.resume = EditorSwitch(At(s, 10));
    }
    if (HasLogin(s)) {
        c.sKey = At(s, 11) == '1';
        char appe = At(s, 12);
        // Position 12 is read like ConnectSwitch rather than EditorSwitch, so unknown characters
        // stay undetermined.
        c.useAppe = appe == '1'   ? SiteSwitch::On
                    : appe == '2' ? SiteSwitch::Off
                                  : SiteSwitch::UseGlobal;
        c.disableProxy = At(s, 13) == '1';
    }
}

// A function-local static, so the reference stays valid for the whole run.
const std::array<const char*, kServerTypeListSize>& ServerTypeListNames() {
    static const std::array<const char*, kServerTypeListSize> names{
        "自动侦测", "Unix",     "Unix (clone)",  "Windows NT", "Quillond", "Ultrix",
        "U5000",    "SIntFtpd", "VMS MultiNet",  "VMS UCX",    "MVS",      "Clix",
        "QVT",      "NCSA",     "Chameleon",     "VM",         "VMVPS",    "MacFtpd",
        "MacOs",    "WarFTPD",  "UNIX (spaces)", "OS/2",       "Netware"};
    return names;
}

// For example, list position 0 gives ordinal 1 and position 22 gives ordinal 23.
TFTPServerType ServerTypeFromListIndex(int index) {
    if (index < 0 || index >= kServerTypeListSize) return ftpstAutoDetect;
    return static_cast<TFTPServerType>(index + 1);
}

}  // namespace quillon
