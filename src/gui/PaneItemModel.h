#pragma once
// A Qt table model over one of the controller's lists. The list keeps the rows, selection and
// ordering; the model only shows them, so it is reset whenever the controller says the list was
// rebuilt.
#include <QAbstractTableModel>

#include "gui/RowDrag.h"
#include "ui/PaneModel.h"

namespace quillon {

class PaneItemModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    // source: what a drag of the rows says they are.
    PaneItemModel(const TQuillListView& view, TRowSource source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The list changed behind the model's back (a new listing, a re-read folder, a new order).
    void Reload();

    const TQuillListView& View() const { return view_; }

  private:
    const TQuillListView& view_;
    TRowSource source_;
};

}  // namespace quillon
