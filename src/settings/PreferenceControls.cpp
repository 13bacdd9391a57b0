/*
 * Describes every plain preferences control as a TPreferenceControl row and moves values between a
 * row and a Settings record through member pointers. Per-page builders list each page's controls
 * in display order, BuildTable joins them in page order, and PreferenceControls keeps the result
 * as one static table. Each row built here sets exactly one of flag, number or text, and the
 * accessors branch on which pointer is non-null. A row with none of them reads as unchecked,
 * position 0 or empty text, and it ignores writes.
 */
#include "settings/PreferenceControls.h"

#include <algorithm>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace quillon {

namespace {

using P = TPreferencePage;
using K = TPreferenceKind;
using S = Settings;

// A check box bound to a bool member. The name, caption and key are stored as the given pointers,
// so they must outlive the table, which string literals do.
TPreferenceControl Check(P page, const char* name, const char* caption, const char* key,
                         bool S::*flag, const char* group = "") {
    TPreferenceControl c{page, name, caption, key, K::Check};
    c.flag = flag;
    c.group = group;
    return c;
}

// A text box bound to a string member; chooser picks what its browse button opens, and None means
// the box has no browse button.
TPreferenceControl Text(P page, const char* name, const char* caption, const char* key,
                        std::string S::*text, TPreferenceChooser chooser = TPreferenceChooser::None,
                        const char* group = "") {
    TPreferenceControl c{page, name, caption, key, K::Text};
    c.text = text;
    c.chooser = chooser;
    c.group = group;
    return c;
}

// Every number the dialog edits is a count of seconds or tries, or a port: none may be negative,
// and one the engine cannot use is refused rather than written.
TPreferenceControl Number(P page, const char* name, const char* caption, const char* key,
                          int S::*number, int minimum, int maximum, const char* group = "") {
    // The minimum and maximum are inclusive bounds that only SetText checks a typed value against;
    // ChoiceIn and SetChoice ignore them.
    TPreferenceControl c{page, name, caption, key, K::Number};
    c.number = number;
    c.minimum = minimum;
    c.maximum = maximum;
    c.group = group;
    return c;
}

// A list bound to an int member that holds the chosen position. Passing K::Radio shows the same
// choices as radio buttons, as grpFileCase and grpPasvMode do.
TPreferenceControl Choice(P page, const char* name, const char* caption, const char* key,
                          int S::*number, std::vector<const char*> choices, K kind = K::Choice,
                          const char* group = "") {
    TPreferenceControl c{page, name, caption, key, kind};
    c.number = number;
    c.choices = std::move(choices);
    c.group = group;
    return c;
}

// Two choices bound to a bool. With inverted false, the second choice means true; with inverted
// true, the first does. grpSortAlpha uses the first form and grpIdleCommand the second.
TPreferenceControl FlagRadio(P page, const char* name, const char* caption, const char* key,
                             bool S::*flag, std::vector<const char*> choices, bool inverted,
                             const char* group = "") {
    TPreferenceControl c{page, name, caption, key, K::Radio};
    c.flag = flag;
    c.choices = std::move(choices);
    c.inverted = inverted;
    c.group = group;
    return c;
}

// Shared by the local and remote duplicate-file lists, so a position means the same thing in
// ResumeMode and in UploadMode.
const std::vector<const char*> kDuplicateChoices = {"总是询问", "总是续传", "总是覆盖", "总是跳过",
                                                    "较小时续传"};
// Seven entries, so the last one sits at position 6, the value of kWavSoundChoice; both sound
// lists use this array.
const std::vector<const char*> kSoundChoices = {"(无)", "星号", "响铃",      "惊叹",
                                                "询问", "停止", "<WAV 文件>"};

std::vector<TPreferenceControl> GeneralPage() {
    return {
        Text(P::General, "txtEmail", "E-mail 地址", "Email", &S::email),
        Text(P::General, "txtLocalPath", "默认本地路径", "Path", &S::path,
             TPreferenceChooser::Folder),
        Check(P::General, "chkLog", "允许日志", "Log", &S::log),
        Text(P::General, "txtLogFile", "日志文件", "LogFile", &S::logFile,
             TPreferenceChooser::LogFolder),
        Check(P::General, "chkTimestamp", "时间戳记日志", "TimestampLog", &S::timestampLog),
        Text(P::General, "txtViewer", "使用查看器:", "Viewer", &S::viewer,
             TPreferenceChooser::Viewer),
    };
}

// The anti-idle check box, its interval and its command radio share one group caption. The command
// radio is inverted, so NOOP, the first choice, stores idleNoop as true.
std::vector<TPreferenceControl> AdvancedPage() {
    return {
        Number(P::Advanced, "txtTimeout", "连接超时", "Delay", &S::delay, 1, 3600),
        Number(P::Advanced, "txtRetry", "重试次数", "Retry", &S::retry, 0, 999),
        Number(P::Advanced, "txtRetryDelay", "重试延迟", "RetryDelay", &S::retryDelay, 0, 3600),
        Choice(P::Advanced, "cboDoubleClick", "双击动作:", "DoubleClick", &S::doubleClick,
               {"传输", "查看", "编辑", "队列"}),
        Check(P::Advanced, "chkShowSiteManager", "启动时打开站点管理器", "ShowSiteManager",
              &S::showSiteManager),
        Check(P::Advanced, "chkConnectDrop", "拖放操作时自动传输", "ConnectDrop", &S::connectDrop),
        Check(P::Advanced, "chkIdle", "允许反空闲", "AntiIdle", &S::antiIdle, "反空闲"),
        Number(P::Advanced, "txtIdleInterval", "间隔", "IdleTime", &S::idleTime, 1, 3600, "反空闲"),
        FlagRadio(P::Advanced, "grpIdleCommand", "", "IdleNOOP", &S::idleNoop, {"NOOP", "PWD"},
                  true, "反空闲"),
        Check(P::Advanced, "chkStallProtection", "允许传输停止时保护", "StallProtection",
              &S::stallProtection),
        Number(P::Advanced, "txtPacketTimeout", "超时: (秒)", "PacketTimeout", &S::packetTimeout, 1,
               3600),
    };
}

// grpSortAlpha is not inverted, so its second choice, the mixed listing, sets alphaSort true.
// Check boxes that carry the same group caption string form the local and remote groups.
std::vector<TPreferenceControl> ViewPage() {
    return {
        FlagRadio(P::View, "grpSortAlpha", " 目录列表 ", "AlphaSort", &S::alphaSort,
                  {"目录在前面", "混合 文件/目录"}, false),
        Check(P::View, "chkLocalRefresh", "传输每个文件后刷新", "ReceiveRefresh",
              &S::receiveRefresh, " 本地视图 "),
        Check(P::View, "chkAutoSizeLocal", "自动调整列大小", "LocalAutoSize", &S::localAutoSize,
              " 本地视图 "),
        Check(P::View, "chkRemoteRefresh", "自动刷新", "AutoRefresh", &S::autoRefresh,
              " 远程视图 "),
        Check(P::View, "chkAutoSizeRemote", "自动调整列大小", "RemoteAutoSize", &S::remoteAutoSize,
              " 远程视图 "),
        Check(P::View, "chkSelectLine", "选择整行", "SelectLine", &S::selectLine),
        Check(P::View, "chkHideHeader", "隐藏列标题", "HideHeader", &S::hideHeader),
        Check(P::View, "chkShowMsg", "显示登录信息", "ShowMessages", &S::showMessages),
        Check(P::View, "chkShowDirMsg", "显示目录信息", "MessageWin", &S::messageWin),
        Check(P::View, "chkShowHidden", "显示隐藏文件", "ShowHidden", &S::showHidden),
        Check(P::View, "chkHide", "最小化时隐藏", "Hide", &S::hide),
    };
}

std::vector<TPreferenceControl> OptionsPage() {
    // One group caption for the four confirmation check boxes; the rest of the page sits outside
    // any group.
    const char* confirm = "确认 ";
    return {
        Check(P::Options, "chkConfirmDelete", "删除文件时", "ConfirmDel", &S::confirmDel, confirm),
        Check(P::Options, "chkConfirmExit", "传输完成退出时", "ExitWarn", &S::exitWarn, confirm),
        Check(P::Options, "chkConfirmQueue", "队列非空退出时", "ConfirmQueue", &S::confirmQueue,
              confirm),
        Check(P::Options, "chkConfirmMove", "移动文件时", "ConfirmMove", &S::confirmMove, confirm),
        Check(P::Options, "chkAutoSave", "自动保存站点记录", "AutoSave", &S::autoSave),
        Check(P::Options, "chkFreeSpace", "检查剩余空间", "FreeSpace", &S::freeSpace),
        Check(P::Options, "chkRestoreState", "使用外部重拨器", "RestoreState", &S::restoreState),
        Check(P::Options, "chkKeepHistory", "保持登录历史", "KeepHistory", &S::keepHistory),
        Check(P::Options, "chkURL", "截获ftp://开头的网址", "URL", &S::captureUrls),
        Check(P::Options, "chkParent", "强制进入主目录", "ForceParent", &S::forceParent),
        Check(P::Options, "chkAutoSendQueue", "登录时发送队列", "AutoSendQueue", &S::autoSendQueue),
        Check(P::Options, "chkRestoreTransfer", "恢复断掉的传输", "RestoreTransfer",
              &S::restoreTransfer),
        Check(P::Options, "chkDeleteOverride", "不通过回收站彻底删除", "DeleteOverride",
              &S::deleteOverride),
    };
}

// These radio groups hold plain positions: grpFileCase stores 0 to 2 in forceLowerCase, and
// grpTransferSpeed stores 0 or 1 in showCps.
std::vector<TPreferenceControl> TransferPage() {
    return {
        Choice(P::Transfer, "cboDuplicateLocal", "重复的本地文件", "ResumeMode", &S::resumeMode,
               kDuplicateChoices),
        Choice(P::Transfer, "cboDuplicateRemote", "重复的远程文件", "UploadMode", &S::uploadMode,
               kDuplicateChoices),
        Choice(P::Transfer, "cboTransferOption", "传输完成时", "XferOption", &S::xferOption,
               {"空闲", "断开服务器", "挂断 ISP", "退出 Quillon", "注销 Windows", "挂断并退出"}),
        Choice(P::Transfer, "grpFileCase", "文件名大小写", "ForceLowerCase", &S::forceLowerCase,
               {"保持原来格式", "转换为大写", "转换为小写"}, K::Radio),
        Choice(P::Transfer, "grpTransferSpeed", "传输速度 ", "ShowCps", &S::showCps,
               {"KB/s", "cps"}, K::Radio),
        Check(P::Transfer, "chkPreserveDate", "保存服务器日期", "PreserveDate", &S::preserveDate),
        Check(P::Transfer, "chkTimer", "询问对话框 30 秒计时", "DialogTimer", &S::dialogTimer),
        Check(P::Transfer, "chkGetLink", "忽略循环获取的链接", "GetLink", &S::getLink),
        Check(P::Transfer, "chkUseAppe", "使用 APPE 继续上传", "UseAPPE", &S::useAppe),
    };
}

std::vector<TPreferenceControl> SkipPage() {
    return {
        Check(P::Skip, "chkEnableSkip", "允许跳过列表", "Enabled", &S::skipEnabled),
        Check(P::Skip, "chkSkipNullFile", "跳过无效(0 字节)文件", "SkipNull", &S::skipNull),
        Check(P::Skip, "chkSkipEmptyDir", "跳过空目录", "SkipDir", &S::skipDir),
        Check(P::Skip, "chkSkipDirectories", "跳过匹配目录", "SkipDirectories",
              &S::skipDirectories),
    };
}

std::vector<TPreferenceControl> EditorsPage() {
    return {Text(P::Editors, "txtEditor", "默认文件编辑器:", "Editor", &S::editor,
                 TPreferenceChooser::Program)};
}

std::vector<TPreferenceControl> DdePage() {
    return {
        Text(P::Dde, "txtService", "服务", "DDEService", &S::ddeService),
        Text(P::Dde, "txtTopic", "主题", "DDETopic", &S::ddeTopic),
        Text(P::Dde, "txtCommand", "命令", "DDECommand", &S::ddeCommand),
        Check(P::Dde, "chkDDEPrompt", "命令提示", "DDEPrompt", &S::ddePrompt),
        Check(P::Dde, "chkDDEFilter", "过滤命令", "DDEFilter", &S::ddeFilter),
        Check(P::Dde, "chkDDEShow", "显示请求", "DDEShow", &S::ddeShow),
    };
}

std::vector<TPreferenceControl> SoundPage() {
    return {
        Choice(P::Sound, "cboConnectSound", "动作", "ConnectSound", &S::connectSound, kSoundChoices,
               K::Choice, " 连接时 "),
        Text(P::Sound, "txtConnectWAV", "Wav 文件", "ConnectWav", &S::connectWav,
             TPreferenceChooser::Wav, " 连接时 "),
        Choice(P::Sound, "cboTransferSound", "动作", "TransferSound", &S::transferSound,
               kSoundChoices, K::Choice, " 传输完成时 "),
        Text(P::Sound, "txtTransferWav", "Wav 文件", "TransferWav", &S::transferWav,
             TPreferenceChooser::Wav, " 传输完成时 "),
    };
}

std::vector<TPreferenceControl> ProxyPage() {
    // No helper takes a kind, so the password box is made as a text box and then switched to
    // Password; it still reads and writes proxyPass as text.
    TPreferenceControl password =
        Text(P::Proxy, "txtProxyPass", "密码(&W)", "ProxyPass", &S::proxyPass);
    password.kind = K::Password;
    return {
        Check(P::Proxy, "chkEnableProxy", "允许代理(&E)", "EnableProxy", &S::enableProxy),
        Text(P::Proxy, "txtProxyHost", "主机(&H)", "ProxyHost", &S::proxyHost),
        Number(P::Proxy, "txtProxyPort", "端口(&P)", "ProxyPort", &S::proxyPort, 1, 65535),
        Text(P::Proxy, "txtProxyUser", "用户名(&U)", "ProxyUser", &S::proxyUser),
        password,
        Choice(P::Proxy, "grpPasvMode", "防火墙类型", "ProxyMode", &S::proxyMode,
               {"USER user@host:port", "USER 登录", "SOCKS 防火墙", "SITE 站点", "SITE user@host",
                "USER user@host port"},
               K::Radio),
        Check(P::Proxy, "chkPasvMode", "使用 PASV 模式", "UsePasv", &S::usePasv),
        Check(P::Proxy, "chkAlternate", "尝试轮流连接模式", "AlternateMode", &S::alternateMode),
    };
}

// The table's order is page order, then each page's own order, and PreferenceControls hands the
// dialog the rows in that order.
std::vector<TPreferenceControl> BuildTable() {
    std::vector<TPreferenceControl> table;
    // Each page vector in the initializer list is copied into page before its rows are appended.
    for (auto page : {GeneralPage(), AdvancedPage(), ViewPage(), OptionsPage(), TransferPage(),
                      SkipPage(), EditorsPage(), DdePage(), SoundPage(), ProxyPage()})
        table.insert(table.end(), page.begin(), page.end());
    return table;
}

// The highest valid position. A control without choices gives 0 instead of -1, so the bounds
// passed to std::clamp stay ordered; four choices give 3.
int LastChoice(const TPreferenceControl& control) {
    return std::max(0, static_cast<int>(control.choices.size()) - 1);
}

}  // namespace

// Indexed by the enum's value, so the captions must stay in TPreferencePage's order; the array has
// one entry per enumerator.
const char* PreferencePageCaption(TPreferencePage page) {
    static const char* const kCaptions[kPreferencePageCount] = {
        "常规", "高级", "查看", "选项", "传输", "跳过列表", "编辑器", "DDE", "声音", "代理"};
    return kCaptions[static_cast<int>(page)];
}

// Built on the first call and kept for the program's lifetime, so pointers into it, such as those
// FindPreferenceControl returns, stay valid.
const std::vector<TPreferenceControl>& PreferenceControls() {
    static const std::vector<TPreferenceControl> table = BuildTable();
    return table;
}

// A linear search that compares text, not pointers; the first row whose name matches wins.
const TPreferenceControl* FindPreferenceControl(std::string_view name) {
    for (const TPreferenceControl& control : PreferenceControls())
        if (name == control.name) return &control;
    return nullptr;
}

// Returns false for a row without a flag, so a non-check control reads as unchecked.
bool CheckedIn(const TPreferenceControl& control, const Settings& settings) {
    return control.flag && settings.*control.flag;
}

void SetChecked(const TPreferenceControl& control, Settings& settings, bool checked) {
    if (control.flag) settings.*control.flag = checked;
}

// A flag maps to 1 when it differs from inverted: for grpIdleCommand, idleNoop true gives true !=
// true, which is position 0, NOOP. A stored number outside the list, such as 9 for
// cboDoubleClick's four entries, shows as 3.
int ChoiceIn(const TPreferenceControl& control, const Settings& settings) {
    if (control.flag) return (settings.*control.flag != control.inverted) ? 1 : 0;
    if (!control.number) return 0;
    return std::clamp(settings.*control.number, 0, LastChoice(control));
}

// The position is clamped first, so a two-choice flag sees only 0 or 1. For the inverted
// grpIdleCommand, position 0 gives false != true, which stores idleNoop as true.
void SetChoice(const TPreferenceControl& control, Settings& settings, int position) {
    position = std::clamp(position, 0, LastChoice(control));
    if (control.flag) settings.*control.flag = (position == 1) != control.inverted;
    if (control.number) settings.*control.number = position;
}

// A number box shows its value in decimal through std::to_string; a row with neither pointer shows
// empty text.
std::string TextIn(const TPreferenceControl& control, const Settings& settings) {
    if (control.text) return settings.*control.text;
    if (control.number) return std::to_string(settings.*control.number);
    return {};
}

std::string SetText(const TPreferenceControl& control, Settings& settings, std::string_view typed) {
    // Text is stored exactly as typed, with no trimming or check, and it is always accepted.
    if (control.text) {
        settings.*control.text = std::string(typed);
        return {};
    }
    // A row with neither a text nor a number pointer accepts any text and changes nothing.
    if (!control.number) return {};
    // The typed text passes through Trim before ParseInt32. A missing value or one outside the
    // inclusive range leaves the record unchanged; for example, "1000" in txtRetry exceeds 999 and
    // yields a message naming the caption, the text as typed and the range 0 to 999.
    const std::optional<int> value = ParseInt32(Trim(typed));
    if (!value || *value < control.minimum || *value > control.maximum)
        return std::string(control.caption) + ": \"" + std::string(typed) + "\" 不是 " +
               std::to_string(control.minimum) + " 到 " + std::to_string(control.maximum) +
               " 之间的整数.";
    settings.*control.number = *value;
    return {};
}

// The chosen folder gets a trailing separator through IncludeTrailingSeparator, and the fixed name
// quillon.log is appended after it.
std::string LogFileInFolder(const std::string& folder) {
    return IncludeTrailingSeparator(folder) + "quillon.log";
}

}  // namespace quillon
