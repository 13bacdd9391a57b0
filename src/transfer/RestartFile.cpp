/*
 * Keeps an unfinished queue between program runs. KeepInterruptedQueue writes the entries as a
 * queue file in the data directory and records the site in the settings. At startup,
 * RestartQuestionAtStartup asks about that file when one exists. AnswerRestartQuestion then loads
 * it into the queue and decides whether the file and the stored site stay or go.
 */
#include "transfer/RestartFile.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/SettingsLists.h"
#include "transfer/QueueFile.h"

namespace quillon {

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The result keeps its trailing slash; a path with no "/" gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string RestartFilePath(const std::string& dataDirectory) {
    return IncludeTrailingSeparator(dataDirectory) + kRestartFileName;
}

bool RestartFileExists(const std::string& dataDirectory) {
    return FileExists(RestartFilePath(dataDirectory));
}

bool WriteRestartFile(const std::string& dataDirectory, const std::vector<TQueueEntry>& entries,
                      std::string& errorText) {
    return SaveQueueFile(RestartFilePath(dataDirectory), entries, errorText);
}

bool DeleteRestartFile(const std::string& dataDirectory) {
    std::string path = RestartFilePath(dataDirectory);
    // Deleting counts as done when nothing is left at the path; a directory there makes it fail.
    return DeleteFile(path) || (!FileExists(path) && !DirectoryExists(path));
}

bool ShouldKeepInterruptedQueue(bool runActive, bool connectedToStoredSite, size_t entries) {
    return runActive && connectedToStoredSite && entries > 0;
}

bool KeepInterruptedQueue(const std::string& dataDirectory, IniFile& settings,
                          const std::string& siteKey, const std::vector<TQueueEntry>& entries,
                          std::string& errorText) {
    // The file is written first, so if the settings write fails, the file stays while no site is
    // recorded.
    if (!WriteRestartFile(dataDirectory, entries, errorText)) return false;
    if (!WriteQueueSite(settings, siteKey)) {
        errorText = "无法写入设置文件: " + settings.LastError();
        return false;
    }
    return true;
}

std::string RestartQuestion(const std::string& siteKey) {
    return "一批量传输到 \"" + siteKey + "\" 没有完成.你要立即连接并完成这个传输吗?";
}

std::optional<std::string> RestartQuestionAtStartup(const std::string& dataDirectory,
                                                    IniFile& settings) {
    // With no restart file, any stored site is cleared so it cannot prompt later.
    if (!RestartFileExists(dataDirectory)) {
        EraseQueueSite(settings);
        return std::nullopt;
    }
    return RestartQuestion(ReadQueueSite(settings));
}

TRestartOutcome AnswerRestartQuestion(TRestartAnswer answer, const std::string& dataDirectory,
                                      IniFile& settings, TTransferQueue& queue, TQueueLog& log) {
    TRestartOutcome outcome;
    // No leaves both the file and the site alone, so the question comes back at the next start.
    // Cancel clears only the site and leaves the file on disk.
    if (answer == TRestartAnswer::No) return outcome;
    const bool toSite = !ReadQueueSite(settings).empty();
    if (answer == TRestartAnswer::Cancel) {
        EraseQueueSite(settings);
        return outcome;
    }

    size_t before = queue.Count();
    TQueueLoadResult load = LoadQueueFile(RestartFilePath(dataDirectory), queue, log);
    outcome.loaded = load.loaded;
    // After a partial load the site is cleared but the file stays on disk.
    if (load.readFailed || load.damaged) {
        EraseQueueSite(settings);
        LogError(log, "队列数据文件 " + RestartFilePath(dataDirectory) + " 未能完整载入, 已保留");
    } else if (toSite && outcome.loaded > 0) {
        // Until the resumed run has it in hand, the file is the batch: a connection that fails
        // (the server down, the network gone) must leave it for the next start.
        outcome.keptForResume = true;
    } else {
        // With no site to resume to, or nothing loaded, both the site and the file are removed.
        EraseQueueSite(settings);
        DeleteRestartFile(dataDirectory);
    }
    if (outcome.loaded == 0) {
        outcome.loadFailed = true;
        return outcome;
    }
    // queue[before] is the first entry this load appended, and its source folder becomes the
    // starting directory.
    outcome.initialDirectory = FolderOf(queue[before].Source);
    return outcome;
}

}  // namespace quillon
