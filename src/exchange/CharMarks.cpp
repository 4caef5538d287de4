/*
 * Rewrites a UTF-8 XML byte stream piece by piece, turning control characters XML forbids, U+FFFE,
 * U+FFFF and numeric references to them into non-characters U+FDD0 to U+FDEF, and maps those back
 * after parsing. Feed decides the encoding once from the first 256 bytes, then scans bytes,
 * holding a possibly cut sequence in carry_; pieces must come in order with last set on the final
 * one.
 */
#include "CharMarks.h"

namespace qm {

namespace {

// One slot per code point: slot s is U+FDD0+s, and a control character uses its own code as slot,
// so 0x0B becomes U+FDDB.
constexpr char16_t kFirstMark = 0xFDD0, kLastMark = 0xFDEF;
// Tab and line feed need no mark: their places stand for U+FFFE and U+FFFF.
constexpr int kSlotFFFE = 0x09, kSlotFFFF = 0x0A;

bool NeedsMark(uint code) {
    return (code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D) || code == 0xFFFE || code == 0xFFFF;
}

void AppendMark(QByteArray* out, uint code) {
    // Slots reach at most 0x1F, so the third byte stays between 0x90 and 0xAF, a valid
    // continuation byte: 0x0B gives EF B7 9B.
    const int slot = code == 0xFFFE ? kSlotFFFE : code == 0xFFFF ? kSlotFFFF : int(code);
    // U+FDD0 + slot in UTF-8.
    out->append(char(0xEF)).append(char(0xB7)).append(char(0x90 + slot));
}

// A character reference "&#11;" or "&#x0B;" at the start of text: its length and code; 0 when
// there is none, -1 when it may be cut by the end of the piece.
int CharReference(const char* p, qsizetype left, uint* code) {
    // The scan stops 12 bytes from '&', and a reference longer than that gets 0. "&#11;" returns 5
    // with code 11, "&#x0B;" returns 6.
    const qsizetype most = 12;
    qsizetype i = 2;
    const bool hex = left > 2 && (p[2] == 'x' || p[2] == 'X');
    if (hex) ++i;
    uint value = 0;
    const qsizetype start = i;
    for (; i < left && i < most; ++i) {
        const char c = p[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + uint(digit);
        if (value > 0x10FFFF) return 0;
    }
    // Digits running into the end of the piece may go on in the next one, hence -1; "&#" as the
    // last two bytes gives -1 too.
    if (i == left && i < most) return -1;
    if (i == start || i >= left || p[i] != ';') return 0;
    *code = value;
    return int(i + 1);
}

// Whether the start of the file says it is not UTF-8 (a byte-order mark of UTF-16 or UTF-32, or a
// declared encoding of another name).
bool OtherEncoding(const QByteArray& head) {
    const qsizetype zero = head.indexOf('\0');
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || (zero >= 0 && zero < 4)) return true;
    if (!head.startsWith("<?xml") && !head.startsWith("\xEF\xBB\xBF<?xml")) return false;
    const qsizetype end = head.indexOf("?>");
    // Without "?>" the first 200 bytes are searched; a declaration without encoding, or no
    // declaration, counts as UTF-8.
    const QByteArray declaration = head.left(end < 0 ? 200 : end).toLower();
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0) return false;
    const QByteArray rest = declaration.mid(at + 8).trimmed();
    return !(rest.contains("\"utf-8\"") || rest.contains("'utf-8'") || rest.contains("\"utf8\"") ||
             rest.contains("'utf8'"));
}

} // namespace

QByteArray CharMarks::Feed(const QByteArray& piece, bool last) {
    QByteArray data = carry_ + piece;
    carry_.clear();
    if (!decided_) {
        if (data.size() < 256 && !last) {
            carry_ = data;
            return QByteArray();
        }
        utf8_ = !OtherEncoding(data.left(256));
        decided_ = true;
    }
    if (!utf8_) return data;
    QByteArray out;
    out.reserve(data.size());
    const char* p = data.constData();
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(p[i]);
        if (b < 0x20 && NeedsMark(b)) {
            AppendMark(&out, b);
            ++i;
        } else if (b == 0xEF) {
            // EF leads U+FFFE (EF BF BE) and U+FFFF (EF BF BF); with fewer than three bytes left
            // the rest waits for the next piece, and any other EF sequence is copied byte by byte.
            if (i + 2 >= n && !last) {
                carry_ = data.mid(i);
                break;
            }
            if (i + 2 < n && uchar(p[i + 1]) == 0xBF &&
                (uchar(p[i + 2]) == 0xBE || uchar(p[i + 2]) == 0xBF)) {
                AppendMark(&out, uchar(p[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
                i += 3;
            } else {
                out.append(char(b));
                ++i;
            }
        } else if (b == '&' && (i + 1 >= n || p[i + 1] == '#')) {
            uint code = 0;
            const int length = i + 1 >= n ? -1 : CharReference(p + i, n - i, &code);
            // A reference that may be cut is held back from its '&'; on the last piece it is
            // copied as text.
            if (length < 0 && !last) {
                carry_ = data.mid(i);
                break;
            }
            // Only references to characters needing a mark are replaced whole; "&#9;" or "&#65;"
            // stay as written.
            if (length > 0 && NeedsMark(code)) {
                AppendMark(&out, code);
                i += length;
            } else {
                out.append(char(b));
                ++i;
            }
        } else {
            out.append(char(b));
            ++i;
        }
    }
    return out;
}

QString WithoutMarks(const QString& text, QString* dropped) {
    QString out;
    bool marked = false;
    for (const QChar c : text)
        marked = marked || (c.unicode() >= kFirstMark && c.unicode() <= kLastMark);
    // Without any mark the text returns as is and dropped is untouched; otherwise dropped must
    // point to a string.
    if (!marked) return text;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < kFirstMark || u > kLastMark) {
            out += c;
            continue;
        }
        // U+FDDB gives slot 0x0B back, while slots 9 and 10 give U+FFFE and U+FFFF.
        const int slot = u - kFirstMark;
        *dropped += QChar(slot == kSlotFFFE   ? char16_t(0xFFFE)
                          : slot == kSlotFFFF ? char16_t(0xFFFF)
                                              : char16_t(slot));
    }
    return out;
}

} // namespace qm
