#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// How the bytes of a text file were read.
// Utf8Repaired: UTF-8 with a few stray bytes that are not, each replaced by U+FFFD.
enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Utf8Repaired, Windows1251 };

// Reads the bytes of a text file the way files of the office arrive: a byte-order mark selects
// UTF-8 or UTF-16; without one the file as a whole decides: UTF-8 when its multi-byte sequences
// are mostly valid UTF-8 (a stray bad byte is replaced, the rest of the file stays readable),
// Windows-1251 when it is not UTF-8 at all (files written on the old Windows workstations). The
// mark is not part of the text.
QString DecodeText(const QByteArray& bytes, TextEncoding* used = nullptr);

// Windows-1251 by our own table, independent of the codecs Qt was built with.
QString DecodeWindows1251(const QByteArray& bytes);

// Splits a text into lines at CR LF, LF or CR; a line break at the very end starts no further line.
QStringList SplitLines(const QString& text);

// The largest settings or translation file read: a bigger one is not what the program wrote and
// would keep the window waiting, so it is refused with a reason.
inline constexpr qint64 kMaxTextFileBytes = 4 * 1024 * 1024;

// Reads a whole text file of a person's (settings, translations): decoded as DecodeText does. A
// file larger than kMaxTextFileBytes is refused.
bool ReadTextFile(const QString& path, QString* text, QString* error = nullptr, TextEncoding* used = nullptr);

} // namespace qm
