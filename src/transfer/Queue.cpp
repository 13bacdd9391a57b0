/*
 * Holds the queue's entries and a selection vector of the same length; every call that adds or
 * removes rows changes both, so row i means the same entry in each. Callers pass the running flag,
 * and through FirstMovableRow it shields row 0 from deletes, moves, drags and retargeting. Rows
 * that are moved come out unselected.
 */
#include "transfer/Queue.h"

#include "platform/Paths.h"

namespace quillon {

namespace {

// The first row a command may touch: while a run is active, row 0 is the entry in progress.
size_t FirstMovableRow(bool running) {
    return running ? 1 : 0;
}

}  // namespace

// The refusal is checked before either vector grows, so a refused entry leaves both untouched.
std::optional<std::string> TTransferQueue::Add(TQueueEntry entry) {
    std::string refusal = QueueEntryRefusal(entry);
    if (!refusal.empty()) return refusal;
    entries_.push_back(std::move(entry));
    selected_.push_back(false);
    return std::nullopt;
}

// Every existing row, row 0 included, moves down by entries.size(), and its selection flag moves
// with it.
void TTransferQueue::InsertAtHead(const std::vector<TQueueEntry>& entries) {
    entries_.insert(entries_.begin(), entries.begin(), entries.end());
    selected_.insert(selected_.begin(), entries.size(), false);
}

void TTransferQueue::RemoveFirst() {
    if (entries_.empty()) return;
    entries_.erase(entries_.begin());
    selected_.erase(selected_.begin());
}

void TTransferQueue::Clear() {
    entries_.clear();
    selected_.clear();
}

// Out-of-range rows read as unselected and SetSelected ignores them, so a stale row number does
// nothing.
bool TTransferQueue::IsSelected(size_t row) const {
    return row < selected_.size() && selected_[row];
}

void TTransferQueue::SetSelected(size_t row, bool selected) {
    if (row < selected_.size()) selected_[row] = selected;
}

// The selection is rebuilt at the current length, which clears the old one; rows past the end are
// ignored.
void TTransferQueue::SelectOnly(const std::vector<size_t>& rows) {
    selected_.assign(entries_.size(), false);
    for (size_t row : rows) SetSelected(row, true);
}

std::vector<size_t> TTransferQueue::SelectedRows() const {
    std::vector<size_t> rows;
    for (size_t row = 0; row < selected_.size(); ++row)
        if (selected_[row]) rows.push_back(row);
    return rows;
}

size_t TTransferQueue::SelectedCount() const {
    return SelectedRows().size();
}

// A selected row is dropped only at or after FirstMovableRow. With three rows all selected and a
// run active, only row 0 remains, still selected.
void TTransferQueue::DeleteSelected(bool running) {
    std::vector<TQueueEntry> keptEntries;
    std::vector<bool> keptSelection;
    for (size_t row = 0; row < entries_.size(); ++row) {
        if (selected_[row] && row >= FirstMovableRow(running)) continue;
        keptEntries.push_back(std::move(entries_[row]));
        keptSelection.push_back(selected_[row]);
    }
    entries_ = std::move(keptEntries);
    selected_ = std::move(keptSelection);
}

// The copy is inserted first, so when to <= from the original has shifted down one. With rows a b
// c d e, from 1 to 4 gives a c d b e, and from 3 to 1 gives a d b c e.
void TTransferQueue::MoveQueueEntry(size_t from, size_t to) {
    if (from >= entries_.size() || to > entries_.size()) return;
    // The row is taken by value before the insert, which may reallocate the vector.
    TQueueEntry copy = entries_[from];
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to), std::move(copy));
    selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(to), false);
    size_t original = to <= from ? from + 1 : from;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(original));
    selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(original));
}

// Every selected movable row is moved, even one that ends where it was, so all of them come out
// unselected as a moved copy does.
void TTransferQueue::Partition(bool selectedFirst, bool running) {
    size_t first = FirstMovableRow(running);
    // With nothing movable (an empty queue, or only the entry in progress) the order and selection
    // stay as they are.
    if (first >= entries_.size()) return;
    std::vector<TQueueEntry> moved;
    std::vector<TQueueEntry> staying;
    std::vector<bool> stayingSelection;
    for (size_t row = first; row < entries_.size(); ++row) {
        if (selected_[row]) {
            moved.push_back(std::move(entries_[row]));
        } else {
            staying.push_back(std::move(entries_[row]));
            stayingSelection.push_back(false);
        }
    }
    // Rows above first keep their place and selection. For example, with a run active, rows 0..3
    // and rows 0 and 2 selected, moving to the top gives 0 (still selected), 2, 1, 3.
    entries_.resize(first);
    selected_.resize(first);
    auto append = [this](std::vector<TQueueEntry>& rows) {
        for (auto& entry : rows) {
            entries_.push_back(std::move(entry));
            selected_.push_back(false);
        }
    };
    if (selectedFirst) {
        append(moved);
        append(staying);
    } else {
        append(staying);
        append(moved);
    }
}

void TTransferQueue::MoveSelectedToTop(bool running) {
    Partition(true, running);
}

void TTransferQueue::MoveSelectedToBottom(bool running) {
    Partition(false, running);
}

// From 1 onto 3 calls MoveQueueEntry(1, 4) and lands the row after the former row 3. From 3 onto 1
// calls MoveQueueEntry(3, 1) and lands it before the former row 1.
bool TTransferQueue::DragRow(size_t from, size_t onto, bool running) {
    if (from >= entries_.size() || onto >= entries_.size() || from == onto) return false;
    // Both ends are checked, so the entry in progress can neither be dragged nor displaced by a
    // drop onto row 0.
    if (from < FirstMovableRow(running) || onto < FirstMovableRow(running)) return false;
    MoveQueueEntry(from, from < onto ? onto + 1 : onto);
    return true;
}

std::string TTransferQueue::TargetToEdit() const {
    std::vector<size_t> rows = SelectedRows();
    return rows.empty() ? std::string() : entries_[rows.front()].Target;
}

// Only the first selected row counts: with row 0 selected during a run, the whole retarget is
// refused even when other rows are selected too.
bool TTransferQueue::TargetLocked(bool running) const {
    std::vector<size_t> rows = SelectedRows();
    return running && !rows.empty() && rows.front() == 0;
}

bool TTransferQueue::SetSelectedTargets(const std::string& target, bool running,
                                        std::string& refusal) {
    refusal.clear();
    std::vector<size_t> rows = SelectedRows();
    if (rows.empty() || TargetLocked(running)) return false;
    // Every selected row is checked on a copy and written back only if all pass. A refusal partway
    // leaves the queue unchanged, and refusal holds the reason for the first failing row.
    std::vector<TQueueEntry> changed;
    for (size_t row : rows) {
        TQueueEntry entry = entries_[row];
        // Every selected row gets the same text; folder kinds get a trailing separator added.
        entry.Target = IsFolderKind(entry.Kind) ? IncludeTrailingSeparator(target) : target;
        refusal = QueueEntryRefusal(entry);
        if (!refusal.empty()) return false;
        changed.push_back(std::move(entry));
    }
    for (size_t i = 0; i < rows.size(); ++i) entries_[rows[i]] = std::move(changed[i]);
    return true;
}

}  // namespace quillon
