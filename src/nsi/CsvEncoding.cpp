/*
 * Turns the bytes of a CSV file into text in one of four encodings and guesses which of them a
 * file uses. GuessCsvEncoding and CsvEncodingUncertain both run DecodeText first and go by the
 * encoding it reports through its out parameter. Only a Windows1251 verdict leads on to the byte
 * statistics that choose between Windows-1251, KOI8-R and ISO-8859-1. DecodeCsv then dispatches on
 * the chosen encoding, and KOI8-R is decoded through the table kept in this file.
 */
#include "CsvEncoding.h"

#include "TextDecode.h"

namespace qm {

namespace {

// Code points of the KOI8-R bytes 0x80 to 0xFF.
constexpr char16_t kKoi8R[128] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590, // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565, // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433, // C0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, // C8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, // D0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A, // D8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, // E0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, // E8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412, // F0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A, // F8
};

// Goes through unsigned char so that the test does not depend on whether char is signed.
bool IsHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

// The order of this list is the order of the choices; the enum's order is not used.
QList<CsvEncoding> CsvEncodings() {
    return {CsvEncoding::Utf8, CsvEncoding::Windows1251, CsvEncoding::Koi8R, CsvEncoding::Latin1};
}

QString CsvEncodingName(CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvEncoding::Windows1251:
        return QStringLiteral("Windows-1251");
    case CsvEncoding::Koi8R:
        return QStringLiteral("KOI8-R");
    case CsvEncoding::Latin1:
        return QStringLiteral("ISO-8859-1");
    }
    // Reached only for a value outside the four enumerators, and gives an empty name.
    return QString();
}

// Produces one QChar per byte, so the text always has exactly as many characters as there are
// bytes.
QString DecodeKoi8R(const QByteArray& bytes) {
    QString text;
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Bytes below 0x80 map to themselves. A higher byte indexes the table at b - 0x80, so 0xC1
        // reads kKoi8R[0x41].
        out[i] = b < 0x80 ? QChar(b) : QChar(kKoi8R[b - 0x80]);
    }
    return text;
}

// Example: a Latin-1 "café" has one high byte, 0xE9, with no high neighbour, so high = 1 and
// single = 1. Since 2 > 1 the result is Latin1. In Russian words the high bytes stand side by
// side, so single stays low.
CsvEncoding GuessCsvEncoding(const QByteArray& bytes) {
    TextEncoding used = TextEncoding::Utf8;
    DecodeText(bytes, &used);
    // Any other verdict from DecodeText, the repaired UTF-8 included, is taken as UTF-8.
    if (used != TextEncoding::Windows1251) return CsvEncoding::Utf8;
    qsizetype high = 0, single = 0, small1251 = 0, smallKoi = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!IsHigh(bytes[i])) continue;
        ++high;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0xE0)
            ++small1251;
        else if (b >= 0xC0)
            ++smallKoi;
        const bool before = i > 0 && IsHigh(bytes[i - 1]);
        const bool after = i + 1 < n && IsHigh(bytes[i + 1]);
        // A high byte counts as single only when neither neighbour is high. The first and last
        // bytes have just one neighbour to check.
        if (!before && !after) ++single;
    }
    // Singles must be more than half of the high bytes. Exactly half still falls through to the
    // letter counts.
    if (single * 2 > high) return CsvEncoding::Latin1;
    // A tie, including no bytes in 0xC0-0xFF at all, gives Windows-1251.
    return smallKoi > small1251 ? CsvEncoding::Koi8R : CsvEncoding::Windows1251;
}

// Runs the same DecodeText probe as GuessCsvEncoding and reports the two verdicts that do not
// settle on clean UTF-8.
bool CsvEncodingUncertain(const QByteArray& bytes) {
    TextEncoding used = TextEncoding::Utf8;
    DecodeText(bytes, &used);
    return used == TextEncoding::Windows1251 || used == TextEncoding::Utf8Repaired;
}

QString DecodeCsv(const QByteArray& bytes, CsvEncoding encoding) {
    switch (encoding) {
    case CsvEncoding::Utf8:
        return DecodeText(bytes);
    case CsvEncoding::Windows1251:
        return DecodeWindows1251(bytes);
    case CsvEncoding::Koi8R:
        return DecodeKoi8R(bytes);
    case CsvEncoding::Latin1:
        return QString::fromLatin1(bytes);
    }
    return QString();
}

} // namespace qm
