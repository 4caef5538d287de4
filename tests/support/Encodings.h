#pragma once

#include "TextDecode.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qm::test {

// The bytes of a text in an 8-bit encoding, by inverting the program's own decoder; a letter the
// encoding lacks becomes "?".
template <typename Decode> QByteArray EncodeWith(Decode decode, const QString& text) {
    QHash<QChar, char> table;
    for (int b = 0; b < 256; ++b)
        table.insert(decode(QByteArray(1, char(b)))[0], char(b));
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(table.value(c, '?'));
    return bytes;
}

inline QByteArray Cp1251(const QString& text) {
    return EncodeWith(DecodeWindows1251, text);
}

} // namespace qm::test
