/*
 * Shows one TQuillListView as a flat Qt table whose rows and columns come from the view's Count
 * and Columns. Column 0 holds the row's caption and an icon picked from ImageIndex, and column n
 * holds SubItem(n - 1). Every valid cell can be dragged, and mimeData packs the indexes together
 * with the source given at construction. Reload only announces a reset, so the views read
 * everything again from the list.
 */
#include "gui/PaneItemModel.h"

#include "gui/QtText.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace quillon {

namespace {

// The desktop's icon theme first; the style's own icons where the theme has none.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    // The style icon is used only when the theme has nothing under this name.
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

QIcon RowIcon(int imageIndex) {
    switch (imageIndex) {
        case kImageParent:
            return ThemeIcon("go-up", QStyle::SP_FileDialogToParent);
        case kImageFolder:
            return ThemeIcon("folder", QStyle::SP_DirIcon);
        case kImageLink:
            return ThemeIcon("inode-symlink", QStyle::SP_FileLinkIcon);
        // Any other ImageIndex, including values not listed here, gets the plain file icon.
        default:
            return ThemeIcon("text-x-generic", QStyle::SP_FileIcon);
    }
}

}  // namespace

PaneItemModel::PaneItemModel(const TQuillListView& view, TRowSource source, QObject* parent)
    : QAbstractTableModel(parent), view_(view), source_(source) {}

Qt::ItemFlags PaneItemModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) |
           (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList PaneItemModel::mimeTypes() const {
    return {kDraggedRowsMimeType};
}

QMimeData* PaneItemModel::mimeData(const QModelIndexList& indexes) const {
    return DraggedRowsMime(source_, indexes);
}

int PaneItemModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children, which keeps the model a flat table.
    return parent.isValid() ? 0 : static_cast<int>(view_.Count());
}

int PaneItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(view_.Columns.size());
}

QVariant PaneItemModel::data(const QModelIndex& index, int role) const {
    // A row at or past Count yields an empty value, so a stale index left over after the list
    // shrank reads nothing.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= view_.Count())
        return QVariant();
    const TPaneRow& row = view_.Row(static_cast<std::size_t>(index.row()));
    switch (role) {
        case Qt::DisplayRole:
            // Example: column 2 shows SubItem(1).
            return ToQString(index.column() == 0 ? row.Caption : row.SubItem(index.column() - 1));
        case Qt::DecorationRole:
            if (index.column() == 0) return RowIcon(row.ImageIndex);
            return QVariant();
        case Qt::TextAlignmentRole:
            // Sizes line up on their last digit.
            if (index.column() == 1) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant PaneItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= view_.Columns.size())
        return QVariant();
    if (role == Qt::DisplayRole) return ToQString(view_.Columns[static_cast<std::size_t>(section)]);
    // The header of column 1 is right-aligned like its cells.
    if (role == Qt::TextAlignmentRole && section == 1)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

void PaneItemModel::Reload() {
    // Nothing happens between the two calls: the views drop their rows and selection, which is why
    // PaneRowsChanged selects the controller's rows again afterwards.
    beginResetModel();
    endResetModel();
}

}  // namespace quillon
