#pragma once
// The logic of the queue save and load dialogs, without the window: texts, how the save dialog
// starts, which file it writes.
#include <string>
#include <vector>

#include "transfer/Queue.h"
#include "transfer/SiteQueueFile.h"

namespace quillon {

inline constexpr const char* kSaveQueueCaption = "保存队列...";
inline constexpr const char* kSaveWithHostCaption = "保存包含主机数据(*.qsq)";
inline constexpr const char* kSaveWithoutHostCaption = "保存不包含主机数据(*.qqf)";
inline constexpr const char* kAnonymousCaption = "匿名登录";
inline constexpr const char* kHangUpCaption = "传输后挂断";
inline constexpr const char* kCloseCaption = "传输后关闭 Quillon";
inline constexpr const char* kAdvancedClosedCaption = "高级 >>";
inline constexpr const char* kAdvancedOpenCaption = "高级 <<";
inline constexpr const char* kQueueFileFilter = "Quillon 队列 (*.qqf)|*.qqf";
inline constexpr const char* kSiteQueueFileFilter = "Quillon 站点队列(*.qsq) |*.qsq";
inline constexpr const char* kLoadQueueTitle = "载入队列";
inline constexpr const char* kLoadQueueFilter =
    "Quillon 站点队列(*.qsq) |*.qsq|Quillon 队列(*.qqf)|*.qqf";

// What the main window knows when the dialog opens.
struct TQueueSaveSource {
    bool connectedOrConnecting = false;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
};

struct TQueueSaveDialogState {
    TSiteQueueHost host;
    bool hostFieldsEnabled = false;
    bool withHostData = false;  // the site-queue choice; otherwise a plain queue file
    std::vector<std::string> dialEntries;
};

// With a session the host data is copied (an empty user or "anonymous" ticks anonymous instead)
// and the site-queue format is chosen; without one the host fields are off and the plain format
// is chosen.
TQueueSaveDialogState InitialQueueSaveDialog(const TQueueSaveSource& source);

// The save button: a site-queue file or a plain queue file, by the format chosen.
bool SaveQueueFromDialog(const TQueueSaveDialogState& state, const std::string& path,
                         const std::vector<TQueueEntry>& entries, std::string& errorText);

}  // namespace quillon
