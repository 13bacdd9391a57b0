/*
 * Works out which queue commands are enabled from counts and session flags alone, with no other
 * state. Clear waits while a run is active. Moving needs exactly one selected row. Start is
 * decided by CanStartQueue.
 */
#include "transfer/QueueMenuState.h"

namespace quillon {

bool CanStartQueue(size_t entries, bool connected, bool idle) {
    return connected && idle && entries > 0;
}

QueueMenuState ComputeQueueMenuState(const QueueMenuInput& input) {
    bool hasEntries = input.entries > 0;
    bool hasSelection = input.selectedRows > 0;
    bool oneSelected = input.selectedRows == 1;
    QueueMenuState state;
    state.save = hasEntries;
    state.clear = hasEntries && !input.running;
    state.information = hasEntries;
    state.deleteRows = hasSelection;
    state.editTarget = hasSelection;
    state.moveTop = oneSelected;
    state.moveBottom = oneSelected;
    state.start = CanStartQueue(input.entries, input.connected, input.idle);
    return state;
}

}  // namespace quillon
