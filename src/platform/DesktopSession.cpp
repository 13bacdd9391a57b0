#include "platform/DesktopSession.h"

#include <cstdlib>

#include "platform/ChildProcess.h"

namespace quillon {

bool EndDesktopSession(std::string& why) {
    // Set by the login manager for every graphical and terminal login; a program started from
    // cron or a service has none, and then there is no session of ours to end.
    const char* session = std::getenv("XDG_SESSION_ID");
    if (!session || !*session) {
        why = "无法注销: 程序不在登录会话中运行.";
        return false;
    }
    const TProgramRun run = RunProgram({"loginctl", "terminate-session", session}, 10000);
    switch (run.end) {
        case TProgramRun::TEnd::Exited:
            if (run.exitCode == 0) return true;
            why = "无法注销: loginctl 失败 (退出码 " + std::to_string(run.exitCode) + ").";
            return false;
        case TProgramRun::TEnd::NotFound:
            why = "无法注销: 没有找到 loginctl (需要 systemd-logind).";
            return false;
        case TProgramRun::TEnd::TimedOut:
            why = "无法注销: loginctl 没有响应.";
            return false;
        default:
            why = "无法注销: 无法运行 loginctl.";
            return false;
    }
}

}  // namespace quillon
