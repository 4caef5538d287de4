#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// A peer's file may hold characters no XML file may (a vertical tab or a form feed pasted into a
// note of another program, written as it stood): raw control characters below U+0020 other than
// tab, line feed and carriage return, U+FFFE and U+FFFF, or character references to them. The
// parser refuses such a file whole; instead each of them is turned, on its way to the parser, into
// a mark the parser takes (one of the non-characters U+FDD0 to U+FDEF), and the reader leaves the
// marks out of the values with a warning. Files in an encoding other than UTF-8 pass unchanged.
class CharMarks {
public:
    // The bytes of the next piece of the file with the marks in place; a sequence cut at the end of
    // the piece is held back for the next one unless this is the last.
    QByteArray Feed(const QByteArray& piece, bool last);

private:
    QByteArray carry_;
    bool decided_ = false, utf8_ = true;
};

// The text without the marks; dropped gets the characters they stand for.
QString WithoutMarks(const QString& text, QString* dropped);

} // namespace qm
