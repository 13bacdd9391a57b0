#pragma once
// What becomes of a file whose target already exists: the rule of "ResumeMode" (downloads) and
// "UploadMode" (uploads), the answers already given, a batch that resumes after an interruption,
// and a running script.
#include <cstdint>

namespace quillon {

enum class TDuplicateAction { Ask, Resume, Overwrite, Skip };

struct TDuplicateInput {
    int mode = 0;                  // 0 ask, 1 resume, 2 overwrite, 3 skip, 4 resume when smaller
    int answerForAll = 0;          // the duplicate dialog's "all" answer: 1 skip all, 2 replace all
    bool resumingBatch = false;    // the pending action resumes an interrupted batch
    bool resumeSupported = false;  // the server accepts REST
    bool scriptRunning = false;    // scripts never ask
    std::int64_t targetSize = 0;   // the existing target's size
    std::int64_t sourceSize = 0;   // the size of what is being transferred
};

// Only asked when the target exists. A mode outside 0–4 is treated as asking (or, without
// anybody to ask, as overwriting like a script): it comes from a hand-edited settings file.
TDuplicateAction DuplicateAction(const TDuplicateInput& input);

}  // namespace quillon
