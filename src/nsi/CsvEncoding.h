#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qm {

// The encodings a directory list may arrive in: UTF-8 (or UTF-16 with its mark), Windows-1251 from
// the old workstations, KOI8-R from older Unix systems, ISO-8859-1 from western partners.
enum class CsvEncoding { Utf8, Windows1251, Koi8R, Latin1 };

// Every encoding in the order the clerk is offered them.
QList<CsvEncoding> CsvEncodings();
// The name shown for an encoding ("UTF-8", "Windows-1251", "KOI8-R", "ISO-8859-1").
QString CsvEncodingName(CsvEncoding encoding);

// The likeliest encoding of a file's bytes: UTF-8 when they are (or carry a byte-order mark);
// otherwise from the letters: Russian text is mostly small letters, which Windows-1251 keeps in
// 0xE0-0xFF and KOI8-R in 0xC0-0xDF; bytes above 0x7F standing singly between plain letters are
// the accented letters of a western text (ISO-8859-1).
CsvEncoding GuessCsvEncoding(const QByteArray& bytes);

// Whether the guess could be wrong: the file has bytes above 0x7F and is not UTF-8.
bool CsvEncodingUncertain(const QByteArray& bytes);

// The bytes read in an encoding (a byte-order mark is not part of the text).
QString DecodeCsv(const QByteArray& bytes, CsvEncoding encoding);

// KOI8-R by our own table, independent of the codecs Qt was built with.
QString DecodeKoi8R(const QByteArray& bytes);

} // namespace qm
