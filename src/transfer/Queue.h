#pragma once
// The transfer queue: its entries in order and which rows are selected. While a queue run is
// active the first entry is the one in progress, and no command may move, delete or retarget it;
// the caller says whether a run is active, as only the session knows.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "transfer/QueueEntry.h"

namespace quillon {

inline constexpr const char* kEditTargetTitle = "编辑目标";
inline constexpr const char* kEditTargetPrompt = "输入新的目标";
inline constexpr const char* kTargetInProgressMessage = "当一个文件正在传输时你不能更改其目标.";

class TTransferQueue {
  public:
    const std::vector<TQueueEntry>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const TQueueEntry& operator[](size_t row) const { return entries_[row]; }

    // Appends the entry unselected, unless a saved queue could not hold it: then nothing changes
    // and the refusal line is returned.
    std::optional<std::string> Add(TQueueEntry entry);
    // The engine's step: the entry in progress is done.
    void RemoveFirst();
    // A folder's entries take its place at the head, in the order given, unselected.
    void InsertAtHead(const std::vector<TQueueEntry>& entries);
    void Clear();

    bool IsSelected(size_t row) const;
    void SetSelected(size_t row, bool selected);
    void SelectOnly(const std::vector<size_t>& rows);
    std::vector<size_t> SelectedRows() const;
    size_t SelectedCount() const;

    // Removes the selected rows; while a run is active the first row stays.
    void DeleteSelected(bool running);
    // Inserts an unselected copy of row from before row to (to == Count() appends) and removes the
    // original.
    void MoveQueueEntry(size_t from, size_t to);
    // The selected rows go to the top (below the entry in progress while a run is active) or to
    // the bottom, keeping their order among themselves; the moved rows end unselected.
    void MoveSelectedToTop(bool running);
    void MoveSelectedToBottom(bool running);
    // Dropping row from onto row onto: the dragged row takes the place of the row it was dropped
    // on, so it lands after it when moving down and before it when moving up. False when the drop
    // is not allowed (the entry in progress, or onto it).
    bool DragRow(size_t from, size_t onto, bool running);

    // The text the target editor starts from: the target of the first selected row.
    std::string TargetToEdit() const;
    // True when the first selected row is the entry in progress: the target may not change, and
    // kTargetInProgressMessage is shown instead of the editor.
    bool TargetLocked(bool running) const;
    // Gives every selected row the new target (folders get a trailing separator). False, with
    // nothing changed, when the target is locked or the new target could not be saved in a queue
    // file (refusal then tells why).
    bool SetSelectedTargets(const std::string& target, bool running, std::string& refusal);

  private:
    void Partition(bool selectedFirst, bool running);

    std::vector<TQueueEntry> entries_;
    std::vector<bool> selected_;
};

}  // namespace quillon
