#pragma once
// The restart file: the queue of a run that the program's exit interrupted, kept in the data
// directory in the queue-file format, with the site it ran against in "Queue"/"Site" of the
// settings file. It is rewritten at each step of a run, so a crash leaves the remaining entries.
#include <optional>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "transfer/Queue.h"
#include "transfer/QueueLog.h"

namespace quillon {

inline constexpr const char* kRestartFileName = "qfile.dat";
inline constexpr const char* kRestartLoadFailedMessage = "无法载入队列数据文件.";

std::string RestartFilePath(const std::string& dataDirectory);
bool RestartFileExists(const std::string& dataDirectory);

// Replaces the restart file in one step; on failure errorText says why and the old file is whole.
bool WriteRestartFile(const std::string& dataDirectory, const std::vector<TQueueEntry>& entries,
                      std::string& errorText);
// True when no restart file is left.
bool DeleteRestartFile(const std::string& dataDirectory);

// Whether an exit keeps the queue: a run is active, the session came from a stored site and
// there is something left to do.
bool ShouldKeepInterruptedQueue(bool runActive, bool connectedToStoredSite, size_t entries);
// The exit's part: the restart file, then the site's key in "Queue"/"Site".
bool KeepInterruptedQueue(const std::string& dataDirectory, IniFile& settings,
                          const std::string& siteKey, const std::vector<TQueueEntry>& entries,
                          std::string& errorText);

// The start-up question when a restart file exists; without one, "Queue" is erased and there is
// no question.
std::optional<std::string> RestartQuestionAtStartup(const std::string& dataDirectory,
                                                    IniFile& settings);
std::string RestartQuestion(const std::string& siteKey);

enum class TRestartAnswer { Yes, No, Cancel };

struct TRestartOutcome {
    size_t loaded = 0;
    // Where the connection starts: the folder of the first loaded entry's source.
    std::string initialDirectory;
    // Yes, and nothing came back: kRestartLoadFailedMessage is shown.
    bool loadFailed = false;
    // Yes with a site to resume at: the file and "Queue" stay until the resumed run rewrites them
    // as it goes and deletes them at its end.
    bool keptForResume = false;
};

// Yes: the file's entries are appended to the queue. With a site to go to, the file and "Queue"
// are kept for the resumed run (keptForResume); without one, "Queue" is erased and the file
// deleted. A file part of which could not be read is kept with a log line, and "Queue" erased.
// Cancel: only "Queue" is erased. No: nothing changes, and the question comes again at the next
// start.
TRestartOutcome AnswerRestartQuestion(TRestartAnswer answer, const std::string& dataDirectory,
                                      IniFile& settings, TTransferQueue& queue, TQueueLog& log);

}  // namespace quillon
