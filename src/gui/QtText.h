#pragma once
// The core keeps texts as UTF-8 byte strings; Qt wants QString.
#include <QString>
#include <string>

namespace quillon {

inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace quillon
