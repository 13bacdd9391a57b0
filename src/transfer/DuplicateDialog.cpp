/*
 * Builds the duplicate dialog's texts and maps its answers to the run's "all" code. These are
 * plain functions that hold no state.
 */
#include "transfer/DuplicateDialog.h"

namespace quillon {

std::string DuplicateHeadline(bool upload, const std::string& name) {
    return (upload ? "重复的远程文件:" : "重复的本地文件:") + name;
}

std::string DuplicateFileLine(bool remote, const std::string& sizeText,
                              const std::string& dateText) {
    return (remote ? "远程文件:" : "本地文件:") + sizeText + " 字节," + dateText;
}

std::string CountdownStartText() {
    return "计时直到默认: " + std::to_string(kDuplicateCountdown);
}

// After tick 0 the label already reads kDuplicateCountdown - 1: with 30 seconds, tick 0 shows 29
// and tick 29 shows 0.
std::string CountdownText(int ticksSoFar) {
    return "计时直到默认:" + std::to_string(kDuplicateCountdown - 1 - ticksSoFar);
}

// Any choice other than the two "all" answers leaves 0, so later duplicates are asked again.
int AnswerForAll(TDuplicateChoice choice) {
    switch (choice) {
        case TDuplicateChoice::SkipAll:
            return 1;
        case TDuplicateChoice::OverwriteAll:
            return 2;
        default:
            return 0;
    }
}

}  // namespace quillon
