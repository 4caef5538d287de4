#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// How the bytes of a text file were read.
enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Windows1251 };

// Reads the bytes of a text file the way files of the office arrive: a byte-order mark selects
// UTF-8 or UTF-16; without one the bytes are UTF-8 when they are valid UTF-8, otherwise
// Windows-1251 (files written on the old Windows workstations). The mark is not part of the text.
QString DecodeText(const QByteArray& bytes, TextEncoding* used = nullptr);

// Windows-1251 by our own table, independent of the codecs Qt was built with.
QString DecodeWindows1251(const QByteArray& bytes);

// Splits a text into lines at CR LF, LF or CR; a line break at the very end starts no further line.
QStringList SplitLines(const QString& text);

// Reads a whole text file of a person's (settings, translations): decoded as DecodeText does.
bool ReadTextFile(const QString& path, QString* text, QString* error = nullptr);

} // namespace qm
