#pragma once
// The transfer queue as the window shows it: one row per entry with its source, size and target.
// The controller owns the entries; the model is reset whenever it reports a change.
#include <QAbstractTableModel>
#include <vector>

#include "transfer/Queue.h"

namespace quillon {

class QueueItemModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit QueueItemModel(const TTransferQueue& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Rows are dragged to move them within the queue.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The entries changed (added, removed, moved, retargeted): every row is read again.
    void Reload();

  private:
    const TTransferQueue& queue_;
};

}  // namespace quillon
