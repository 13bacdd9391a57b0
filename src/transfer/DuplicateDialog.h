#pragma once
// The words of the duplicate dialog and what its answers mean, without the window.
#include <cstdint>
#include <string>

namespace quillon {

inline constexpr const char* kDuplicateCaption = "重复文件查找";
inline constexpr const char* kNewNameTitle = "新的名称";
inline constexpr const char* kNewNamePrompt = "输入一个新文件名";
// Seconds the dialog waits before it answers overwrite on its own ("DialogTimer").
inline constexpr int kDuplicateCountdown = 30;

enum class TDuplicateChoice { Overwrite, Resume, Rename, Skip, SkipAll, OverwriteAll, Cancel };

// What the duplicate question shows.
struct TDuplicateFacts {
    bool upload = false;
    std::string name;        // the file name the headline shows
    std::string sourceLine;  // DuplicateFileLine of the file being transferred
    std::string targetLine;  // DuplicateFileLine of the existing target
    std::string renameFrom;  // LocalFile (download) or RemoteFile (upload)
    bool resumeSupported = false;
    bool countdown = false;  // "DialogTimer"
};

// "重复的本地文件:" + name for a download, "重复的远程文件:" + name for an upload.
std::string DuplicateHeadline(bool upload, const std::string& name);
// "远程文件:" or "本地文件:" + size text + " 字节," + date text.
std::string DuplicateFileLine(bool remote, const std::string& sizeText,
                              const std::string& dateText);
// The countdown label: the opening text, then the remaining seconds after each tick.
std::string CountdownStartText();
std::string CountdownText(int ticksSoFar);
// The "all" answer a choice leaves for the rest of the run: 1 skip all, 2 overwrite all, 0 none.
int AnswerForAll(TDuplicateChoice choice);

}  // namespace quillon
