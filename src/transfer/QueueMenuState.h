#pragma once
// Which queue commands are offered, for the queue's pop-up menu and the main menu alike.
#include <cstddef>

namespace quillon {

struct QueueMenuInput {
    size_t entries = 0;
    size_t selectedRows = 0;
    bool running = false;  // a queue run is active
    bool connected = false;
    bool idle = false;  // the session is idle
};

struct QueueMenuState {
    bool save = false;
    bool clear = false;
    bool information = false;
    bool deleteRows = false;
    bool editTarget = false;
    bool moveTop = false;
    bool moveBottom = false;
    bool start = false;

    friend bool operator==(const QueueMenuState&, const QueueMenuState&) = default;
};

QueueMenuState ComputeQueueMenuState(const QueueMenuInput& input);

// Starting a run needs a connected, idle session and something to transfer.
bool CanStartQueue(size_t entries, bool connected, bool idle);

}  // namespace quillon
