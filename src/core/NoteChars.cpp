#include "NoteChars.h"

#include <QStringList>
#include <map>

namespace qm {

namespace {

// A character of one UTF-16 unit that a note may hold (surrogate pairs are looked at in pairs).
bool Allowed(char16_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
}

// The number of units of the character at i that a note may hold; 0 when it may not.
int KeptUnits(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return 2;
    return Allowed(c) ? 1 : 0;
}

} // namespace

QString NoteText(const QString& text, QString* dropped) {
    qsizetype i = 0;
    while (i < text.size() && KeptUnits(text, i) > 0)
        i += KeptUnits(text, i);
    if (i == text.size()) return text; // most texts hold nothing to leave out
    QString out = text.left(i);
    while (i < text.size()) {
        const int units = KeptUnits(text, i);
        if (units > 0) {
            out += QStringView(text).mid(i, units);
            i += units;
        } else {
            if (dropped) *dropped += text[i];
            ++i;
        }
    }
    return out;
}

QString CharCodes(const QString& chars) {
    std::map<char16_t, int> counts;
    QList<char16_t> order;
    for (const QChar c : chars)
        if (counts[c.unicode()]++ == 0) order << c.unicode();
    QStringList parts;
    for (const char16_t c : order) {
        QString code =
            QStringLiteral("U+") + QStringLiteral("%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper();
        if (counts[c] > 1) code += QStringLiteral(" (%1)").arg(counts[c]);
        parts << code;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace qm
