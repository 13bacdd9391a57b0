#include "gui/FileFilter.h"

#include <QStringList>

namespace quillon {

namespace {

// Qt finds the patterns only in parentheses at the very end of an entry, so trailing blanks go
// and a description that does not end with its patterns gets them appended.
QString FilterEntry(const QString& description, const QString& pattern) {
    const QString trimmed = description.trimmed();
    const QString tail = QLatin1Char('(') + pattern + QLatin1Char(')');
    if (trimmed.endsWith(tail)) return trimmed;
    return trimmed + QLatin1Char(' ') + tail;
}

}  // namespace

QString QtFileFilter(std::string_view filter) {
    const QStringList parts =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(FilterEntry(parts[i], parts[i + 1]));
    return entries.join(QStringLiteral(";;"));
}

}  // namespace quillon
