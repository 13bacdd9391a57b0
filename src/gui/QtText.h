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

// Names (paths on either side) are byte strings, and not every byte string is UTF-8. For a name
// shown in an edit box and read back, each byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80 + byte and turns back into that byte, so a name the user did not touch comes
// back byte for byte; valid UTF-8 converts as with ToQString.
QString NameToQString(const std::string& name);
std::string NameFromQString(const QString& text);

}  // namespace quillon
