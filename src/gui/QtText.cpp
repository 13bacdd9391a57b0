/*
 * Converts between byte strings and QString without losing bytes. Valid UTF-8 sequences become
 * their characters; each other byte becomes U+DC00 plus its value, an unpaired surrogate that
 * NameFromQString turns back into the same byte. Other unpaired surrogates have no byte form and
 * are written as U+FFFD.
 */
#include "gui/QtText.h"

#include <cstdint>

namespace quillon {

namespace {

// Escaped bytes are always 0x80 or above, since ASCII is always valid, so they land in U+DC80 to
// U+DCFF.
constexpr char16_t kEscapedByteBase = 0xDC00;

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when the bytes there
// are no valid sequence (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut
// short).
size_t ValidSequence(const std::string& text, size_t i, char32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Example: C3 A9 has a two-byte lead; code starts at 0x03 and becomes (0x03 << 6) | 0x29 =
        // 0xE9.
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below the least value 0x800, so it is rejected as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Encodes in the shortest form: 0xE9 gives C3 A9 and 0xFFFD gives EF BF BD.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

QString NameToQString(const std::string& name) {
    QString text;
    text.reserve(static_cast<qsizetype>(name.size()));
    for (size_t i = 0; i < name.size();) {
        char32_t code = 0;
        if (size_t length = ValidSequence(name, i, code)) {
            text += QString::fromUcs4(&code, 1);
            i += length;
        } else {
            // Example: byte 0xFF becomes U+DCFF, and only one byte is used up.
            text += QChar(
                static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(name[i])));
            ++i;
        }
    }
    return text;
}

std::string NameFromQString(const QString& text) {
    std::string name;
    name.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A valid pair becomes one code point and both units are used.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(name, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            name += static_cast<char>(unit - kEscapedByteBase);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(name, 0xFFFD);  // half of a pair: nothing a name can hold
        } else {
            AppendUtf8(name, unit);
        }
    }
    return name;
}

}  // namespace quillon
