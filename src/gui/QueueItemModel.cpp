/*
 * Presents a TTransferQueue as a flat three-column table of source, size text and target. The
 * entries are read through a reference on every call rather than kept as copies. Because nothing
 * is cached, the owner must call Reload after changing the queue so that views drop and re-read
 * all rows; the row check in data covers a view that asks before that. Rows can be dragged, and
 * each drag carries the row indexes tagged with the queue as their source.
 */
#include "gui/QueueItemModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "gui/QtText.h"
#include "gui/RowDrag.h"

namespace quillon {

namespace {

QIcon EntryIcon(TQueueKind kind) {
    const bool folder = IsFolderKind(kind);
    // Any kind that is not an upload is shown as a download.
    const bool download = !IsUploadKind(kind);
    const char* name = download ? (folder ? "folder-download" : "document-save")
                                : (folder ? "folder-publicshare" : "document-send");
    // Uses a theme icon when the desktop provides one; otherwise the style's generic folder or
    // file icon is used.
    return QIcon::fromTheme(
        QLatin1String(name),
        QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
}

}  // namespace

QueueItemModel::QueueItemModel(const TTransferQueue& queue, QObject* parent)
    : QAbstractTableModel(parent), queue_(queue) {}

int QueueItemModel::rowCount(const QModelIndex& parent) const {
    // Flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(queue_.Count());
}

int QueueItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kQueueColumnCaptions.size());
}

QVariant QueueItemModel::data(const QModelIndex& index, int role) const {
    // Guards against a row past the end, which a view can ask for after the queue shrank and
    // before Reload.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= queue_.Count())
        return QVariant();
    const TQueueEntry& entry = queue_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    return ToQString(entry.Source);
                case 1:
                    return ToQString(entry.SizeText);
                case 2:
                    return ToQString(entry.Target);
                default:
                    return QVariant();
            }
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(EntryIcon(entry.Kind)) : QVariant();
        case Qt::TextAlignmentRole:
            // The size column is right-aligned so that the digits line up.
            if (index.column() == 1) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant QueueItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QVariant();
    return QString::fromUtf8(kQueueColumnCaptions[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags QueueItemModel::flags(const QModelIndex& index) const {
    // Only real cells can be dragged; the root index gets just the base flags.
    return QAbstractTableModel::flags(index) |
           (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList QueueItemModel::mimeTypes() const {
    return {kDraggedRowsMimeType};
}

QMimeData* QueueItemModel::mimeData(const QModelIndexList& indexes) const {
    return DraggedRowsMime(TRowSource::Queue, indexes);
}

void QueueItemModel::Reload() {
    // Nothing happens between the two calls because the queue has already changed. The pair alone
    // makes views forget every row and read them all again.
    beginResetModel();
    endResetModel();
}

}  // namespace quillon
