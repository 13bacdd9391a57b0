/*
 * Packs dragged rows as UTF-8 text under a private MIME type and parses that text back. The text
 * is a source name followed by row numbers, separated by spaces.
 */
#include "gui/RowDrag.h"

#include <QMimeData>
#include <QStringList>
#include <algorithm>

namespace quillon {

namespace {

QString SourceName(TRowSource source) {
    switch (source) {
        case TRowSource::Local:
            return QStringLiteral("local");
        case TRowSource::Remote:
            return QStringLiteral("remote");
        case TRowSource::Queue:
            return QStringLiteral("queue");
    }
    return QString();
}

std::optional<TRowSource> SourceFromName(const QString& name) {
    for (TRowSource source : {TRowSource::Local, TRowSource::Remote, TRowSource::Queue})
        if (SourceName(source) == name) return source;
    return std::nullopt;
}

}  // namespace

QMimeData* DraggedRowsMime(TRowSource source, const QModelIndexList& indexes) {
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid()) rows.push_back(index.row());
    // Sorted and deduplicated so that several cells of one row give a single entry. For example,
    // cells at rows 2, 0 and 2 in a queue drag give "queue 0 2".
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList fields{SourceName(source)};
    for (int row : rows) fields << QString::number(row);
    auto* data = new QMimeData;
    data->setData(kDraggedRowsMimeType, fields.join(QLatin1Char(' ')).toUtf8());
    return data;
}

std::optional<TDraggedRows> ReadDraggedRows(const QMimeData* data) {
    // Anything that doesn't carry this format is not one of these drags.
    if (!data || !data->hasFormat(kDraggedRowsMimeType)) return std::nullopt;
    const QStringList fields =
        QString::fromUtf8(data->data(kDraggedRowsMimeType)).split(QLatin1Char(' '));
    const auto source = SourceFromName(fields.value(0));
    if (!source) return std::nullopt;
    TDraggedRows dragged{*source, {}};
    for (qsizetype i = 1; i < fields.size(); ++i) {
        bool ok = false;
        const int row = fields[i].toInt(&ok);
        // One bad or negative number rejects the whole drag rather than keeping part of it.
        if (!ok || row < 0) return std::nullopt;
        dragged.rows.push_back(row);
    }
    // A drag with a source but no rows carries nothing to act on.
    if (dragged.rows.empty()) return std::nullopt;
    return dragged;
}

}  // namespace quillon
