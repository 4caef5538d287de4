/*
 * Reads a number typed by a person or stored in a cell as text. Both ParseNumber overloads strip
 * the surrounding blanks and pass the ASCII that is left to ReadAscii. ReadAscii checks the
 * number's shape, turns a comma into a point, drops a leading plus and converts with
 * std::from_chars. ParseTypedNumber removes the blanks that group thousands, checks the groups,
 * and passes the plain digits to the QStringView ParseNumber. MayBecomeTypedNumber is a looser
 * test for text that is still being typed. None of these functions share any state.
 */
#include "ParseNumber.h"

#include <QString>
#include <charconv>

namespace qm {

namespace {

bool AsciiBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Blank(char32_t c) {
    return AsciiBlank(c) || c == 0xA0 || c == 0x202F;
}

// Checks the shape [sign] digits [sep digits] [e [sign] digits] over plain ASCII and reads it.
bool ReadAscii(const char* p, size_t n, double* value) {
    char buf[64];
    // Empty text fails here. So does text of 64 or more characters, because the buffer must hold
    // every character that is copied below.
    if (n == 0 || n >= sizeof buf) return false;
    size_t i = 0, digits = 0;
    bool separator = false;
    // Only one leading sign is skipped. A second sign ends the digit loop, and the text then fails
    // the check at 200.
    if (p[i] == '+' || p[i] == '-') ++i;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    // The count covers both whole and fraction digits, so ",5" passes and reads 0.5. A lone sign
    // or a lone separator fails.
    if (digits == 0) return false;
    // The exponent needs at least one digit of its own, so "1e" and "1e+" fail at 197.
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < n && p[j] >= '0' && p[j] <= '9')
            ++j;
        if (j == expStart) return false;
        i = j;
    }
    if (i != n) return false;
    size_t k = 0;
    // from_chars takes no leading "+"; the separator becomes a point.
    for (size_t j = p[0] == '+' ? 1 : 0; j < n; ++j)
        buf[k++] = p[j] == ',' ? '.' : p[j];
    double d = 0;
    const auto r = std::from_chars(buf, buf + k, d);
    // Out-of-range input such as "1e999" sets ec, so the function returns false and *value is not
    // changed.
    if (r.ec != std::errc() || r.ptr != buf + k) return false;
    *value = d;
    return true;
}

} // namespace

// The text is trimmed byte by byte. Any byte at or above 0x80 that is left inside, such as a
// no-break space between digits, ends ReadAscii's loop and fails.
bool ParseNumber(std::string_view text, double* value) {
    size_t b = 0, e = text.size();
    // Blanks around: ASCII ones, and the no-break spaces (C2 A0, E2 80 AF) spreadsheets write.
    while (true) {
        if (b < e && AsciiBlank(char32_t(static_cast<unsigned char>(text[b])))) {
            ++b;
        } else if (e - b >= 2 && text.substr(b, 2) == "\xC2\xA0") {
            b += 2;
        } else if (e - b >= 3 && text.substr(b, 3) == "\xE2\x80\xAF") {
            b += 3;
        } else {
            break;
        }
    }
    while (true) {
        // The e - b checks keep each substr inside [b, e), so trimming from both ends never
        // crosses over.
        if (e > b && AsciiBlank(char32_t(static_cast<unsigned char>(text[e - 1])))) {
            --e;
        } else if (e - b >= 2 && text.substr(e - 2, 2) == "\xC2\xA0") {
            e -= 2;
        } else if (e - b >= 3 && text.substr(e - 3, 3) == "\xE2\x80\xAF") {
            e -= 3;
        } else {
            break;
        }
    }
    return ReadAscii(text.data() + b, e - b, value);
}

bool ParseNumber(QStringView text, double* value) {
    qsizetype b = 0, e = text.size();
    while (b < e && Blank(text[b].unicode()))
        ++b;
    while (e > b && Blank(text[e - 1].unicode()))
        --e;
    char buf[64];
    // The length is checked before copying so that buf cannot overflow. Any non-ASCII unit that is
    // left inside makes the text not a number.
    if (e - b >= qsizetype(sizeof buf)) return false;
    size_t k = 0;
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) return false;
        buf[k++] = char(c);
    }
    return ReadAscii(buf, k, value);
}

// Trace "24 000,5": the group "24" is followed by a blank, the group "000" has 3 digits, and the
// comma ends the loop. plain becomes "24000,5", which reads 24000.5. In "2 40" the last group has
// 2 digits and fails at 285. In "1234 567" the first group is longer than 3 digits and fails at
// 278. Two blanks in a row fail because the group is 0.
bool ParseTypedNumber(QStringView text, double* value) {
    qsizetype b = 0, e = text.size();
    while (b < e && Blank(text[b].unicode()))
        ++b;
    while (e > b && Blank(text[e - 1].unicode()))
        --e;
    // The whole part: an optional sign, then groups of digits; a blank may stand only between
    // groups, and every group after a blank has three digits ("24 000", not "2 40").
    QString plain;
    qsizetype i = b;
    if (i < e && (text[i] == u'-' || text[i] == u'+')) plain += text[i++];
    qsizetype group = 0;
    bool grouped = false;
    for (; i < e; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            plain += QChar(c);
            ++group;
        } else if (Blank(c)) {
            if (group == 0 || (grouped && group != 3) || (!grouped && group > 3)) return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (grouped && group != 3) return false;
    // The rest: a separator and the fraction, without blanks or an exponent.
    for (; i < e; ++i) {
        const char16_t c = text[i].unicode();
        // Blanks, exponent letters and anything else fail here. A second separator passes this
        // loop, but ParseNumber rejects it.
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.') return false;
        plain += QChar(c);
    }
    return ParseNumber(QStringView(plain), value);
}

// Neither order nor grouping is checked, so "5-" and "1,,2" pass. Empty text gives true.
bool MayBecomeTypedNumber(QStringView text) {
    int signs = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'-' || c == u'+') {
            ++signs;
            continue;
        }
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.' && !Blank(c)) return false;
    }
    return signs <= 1;
}

} // namespace qm
