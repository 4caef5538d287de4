#pragma once

#include <QString>

namespace qm {

// The text a note may hold: every character an XML 1.0 file can carry, so that any note can be
// exported and read back. That is tab, line feed, carriage return and everything from U+0020 on,
// except lone halves of surrogate pairs and the non-characters U+FFFE and U+FFFF. Control
// characters pasted from another program (a vertical tab, a form feed) are not. The text without
// the others; `dropped`, when given, gets the characters left out, in order.
QString NoteText(const QString& text, QString* dropped = nullptr);

// The characters as the clerk is told about them: "U+000B, U+000C (2)", each code once with how
// often it occurs when more than once.
QString CharCodes(const QString& chars);

} // namespace qm
