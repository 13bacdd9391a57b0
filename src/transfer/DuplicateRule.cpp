#include "transfer/DuplicateRule.h"

namespace quillon {

TDuplicateAction DuplicateAction(const TDuplicateInput& in) {
    if (in.answerForAll == 2) return TDuplicateAction::Overwrite;
    if (in.resumingBatch && in.resumeSupported) return TDuplicateAction::Resume;
    switch (in.mode) {
        case 1:
            // A target that cannot be resumed (the server cannot, or the target is not shorter
            // than its source) is the user's to decide, as with no rule.
            if (in.resumeSupported) return TDuplicateAction::Resume;
            break;
        case 2:
            return TDuplicateAction::Overwrite;
        case 3:
            return TDuplicateAction::Skip;
        case 4:
            return in.targetSize >= in.sourceSize ? TDuplicateAction::Skip
                                                  : TDuplicateAction::Resume;
        default:
            break;
    }
    if (in.answerForAll == 1) return TDuplicateAction::Skip;
    if (in.scriptRunning) return TDuplicateAction::Overwrite;
    return TDuplicateAction::Ask;
}

}  // namespace quillon
