#pragma once
// Rows dragged between the window's lists. The drag says which list the rows came from and which
// rows they are, so the list they are dropped on can act on the controller's own rows instead of
// on text; other programs cannot read it and ignore it.
#include <QModelIndexList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QMimeData;

namespace quillon {

enum class TRowSource : std::uint8_t { Local, Remote, Queue };

struct TDraggedRows {
    TRowSource source = TRowSource::Local;
    // Each row once, in the order of the list.
    std::vector<int> rows;
};

inline const QString kDraggedRowsMimeType = QStringLiteral("application/x-quillon-rows");

// The drag of the given cells: one entry per row, whatever the columns.
QMimeData* DraggedRowsMime(TRowSource source, const QModelIndexList& indexes);
// The rows a drag carries; nothing for drags from elsewhere.
std::optional<TDraggedRows> ReadDraggedRows(const QMimeData* data);

}  // namespace quillon
