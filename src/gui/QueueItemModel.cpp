#include "gui/QueueItemModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "gui/QtText.h"

namespace quillon {

namespace {

constexpr const char* kQueueColumns[] = {"文件名", "大小", "目标"};

// Kinds 0 and 2 are folders, 0 and 1 downloads.
QIcon EntryIcon(int kind) {
    const bool folder = kind == 0 || kind == 2;
    const bool download = kind == 0 || kind == 1;
    const char* name = download ? (folder ? "folder-download" : "document-save")
                                : (folder ? "folder-publicshare" : "document-send");
    return QIcon::fromTheme(
        QLatin1String(name),
        QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
}

}  // namespace

QueueItemModel::QueueItemModel(const std::vector<QueueEntry>& queue, QObject* parent)
    : QAbstractTableModel(parent), queue_(queue) {}

int QueueItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(queue_.size());
}

int QueueItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kQueueColumns));
}

QVariant QueueItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= queue_.size())
        return QVariant();
    const QueueEntry& entry = queue_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    return ToQString(entry.source);
                case 1:
                    return ToQString(entry.sizeText);
                case 2:
                    return ToQString(entry.target);
                default:
                    return QVariant();
            }
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(EntryIcon(entry.kind)) : QVariant();
        case Qt::TextAlignmentRole:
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
    return QString::fromUtf8(kQueueColumns[section]);
}

void QueueItemModel::Reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace quillon
