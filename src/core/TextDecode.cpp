/*
 * Turns the bytes of a text file into a QString. DecodeText first looks for a byte-order mark.
 * Without one it tries strict UTF-8. If that meets errors, it uses CountUtf8 to choose between
 * keeping the UTF-8 text with its replacements and DecodeWindows1251. ReadTextFile opens and
 * size-checks a file, then decodes it with DecodeText. SplitLines works on text that has already
 * been decoded.
 */
#include "TextDecode.h"

#include <QFile>

#include <QStringDecoder>
#include <QStringList>

namespace qm {

namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are the Cyrillic letters U+0410 to U+044F.
// The one byte without a character (0x98) keeps its control code point, as Windows does.
constexpr char16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// Gives true only when the bytes start with every byte of the mark. Input shorter than the mark,
// including an empty file, gives false.
bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    }
    return true;
}

// How many multi-byte UTF-8 sequences of a text are well formed, and how many bytes above 0x7F
// belong to none.
struct Utf8Census {
    qsizetype valid = 0;
    qsizetype invalid = 0;
};

// Lead bytes C2–DF, E0–EF and F0–F4, each followed by the right number of continuation bytes,
// count as valid. Overlong and surrogate forms are not checked. In "C3 A9" the two bytes count as
// one valid sequence. In "E9 61" the byte E9 counts as invalid and the scan goes on at 61.
Utf8Census CountUtf8(const QByteArray& bytes) {
    Utf8Census census;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        // A byte that cannot start a sequence (80–C1, F5–FF) gets length 0 and is invalid. So is a
        // sequence cut short by the end of the text.
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (ok) {
            ++census.valid;
            i += length;
        } else {
            ++census.invalid;
            ++i;
        }
    }
    return census;
}

} // namespace

// Each byte gives exactly one UTF-16 unit. The text is therefore sized once to the byte count and
// filled by index.
QString DecodeWindows1251(const QByteArray& bytes) {
    QString text;
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            out[i] = QChar(char16_t(b));
        else if (b < 0xC0)
            out[i] = QChar(kHighHalf[b - 0x80]);
        else
            out[i] = QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return text;
}

QString DecodeText(const QByteArray& bytes, TextEncoding* used) {
    auto report = [used](TextEncoding e) {
        if (used) *used = e;
    };
    // The three mark bytes are skipped before decoding.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        report(TextEncoding::Utf8Bom);
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {0xFE, 0xFF})) {
        // FF FE means little-endian and FE FF big-endian. mid(2) drops the mark.
        const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
        report(little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    // A stateless decoder keeps no partial sequence for a later call. A truncated last sequence is
    // therefore replaced and counts as an error.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        report(TextEncoding::Utf8);
        return text;
    }
    const Utf8Census census = CountUtf8(bytes);
    // Three valid sequences and one stray byte give Utf8Repaired. Stray bytes with no valid
    // sequence, or a tie, give Windows-1251.
    if (census.valid > census.invalid) {
        report(TextEncoding::Utf8Repaired);
        return text; // the decoder has put U+FFFD in place of each stray byte
    }
    report(TextEncoding::Windows1251);
    return DecodeWindows1251(bytes);
}

// "a\r\nb\n" gives ["a","b"], and "a\n\nb" gives ["a","","b"]. Empty text gives an empty list. The
// LF of a CR LF pair is skipped so that the pair makes only one break.
QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool ReadTextFile(const QString& path, QString* text, QString* error, TextEncoding* used) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // The size is checked before reading so that a large file is never loaded. On any failure
    // *text is not changed.
    if (file.size() > kMaxTextFileBytes) {
        if (error)
            *error = QStringLiteral("Файл %1 больше %2 МБ и не прочитан.")
                         .arg(path)
                         .arg(kMaxTextFileBytes / (1024 * 1024));
        return false;
    }
    // Reading at most one byte past the limit keeps a file that grew after the size check bounded.
    const QByteArray bytes = file.read(kMaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    *text = DecodeText(bytes, used);
    return true;
}

} // namespace qm
