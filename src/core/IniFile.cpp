/*
 * Keeps an INI file as sections of lines, so that writing a key changes only that key's line and
 * leaves comments, blank lines and unknown keys as they were. Load decodes and parses the file.
 * Reads and writes find sections and keys by case-insensitive name and take the first match. Save
 * writes the whole text back as UTF-8 through a temporary file, first copying a file that was
 * unreadable or decoded from another encoding to a dated backup.
 */
#include "IniFile.h"

#include "TextDecode.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace qm {

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value must stay on one line to read back; "\r\n" is replaced first, so it turns into one space
// rather than two.
QString OneLine(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

bool IniFile::Load(const QString& path, QString* error) {
    sections_.clear();
    loadedFrom_ = QFileInfo(path).absoluteFilePath();
    keepOriginal_ = false;
    QString text;
    TextEncoding used = TextEncoding::Utf8;
    if (!ReadTextFile(path, &text, error, &used)) {
        // Makes the next Save back up a file that is there but could not be read, since sections_
        // stays empty and the rewrite holds none of its contents.
        keepOriginal_ = QFileInfo::exists(path); // there but unreadable
        return false;
    }
    // Text that was repaired or read as Windows-1251 changes bytes when saved as UTF-8, so such a
    // file is backed up too.
    keepOriginal_ = used == TextEncoding::Utf8Repaired || used == TextEncoding::Windows1251;
    Parse(text);
    return true;
}

void IniFile::Parse(const QString& text) {
    sections_.clear();
    // The unnamed first section holds the lines before any header; FindSection never matches it.
    sections_.push_back(Section{});
    for (const QString& raw : SplitLines(text)) {
        const QString line = raw.trimmed();
        Line entry;
        entry.raw = raw;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Name ]" gives the name "Name"; the header's own text is not kept, and ToText
            // writes it back as "[Name]".
            sections_.push_back(Section{line.mid(1, line.size() - 2).trimmed(), {}, false});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Comment lines and lines with nothing before '=' stay raw; "a = b=c" gives the key "a"
        // and the value "b=c".
        if (!line.startsWith(QLatin1Char(';')) && !line.startsWith(QLatin1Char('#')) && eq > 0) {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
            entry.isEntry = !entry.key.isEmpty();
        }
        sections_.back().lines.push_back(entry);
    }
}

QString IniFile::ToText() const {
    QString text;
    for (const Section& section : sections_) {
        if (!section.name.isEmpty()) {
            // a section the program added gets a blank line in front, to stay easy to read
            if (section.added && !text.isEmpty() && !text.endsWith(QLatin1String("\n\n")))
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + section.name + QLatin1String("]\n");
        }
        for (const Line& line : section.lines) {
            // Entries are rebuilt from key and value, so spaces around '=' are dropped; all other
            // lines go out as read, each followed by a newline.
            text += line.isEntry ? line.key + QLatin1Char('=') + line.value : line.raw;
            text += QLatin1Char('\n');
        }
    }
    return text;
}

bool IniFile::Save(const QString& path, QString* error) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    backupPath_.clear();
    // A backup is made only when writing to the file that was loaded; its name carries the date
    // and second, and a copy already made in the same second is kept as it is.
    if (keepOriginal_ && QFileInfo(path).absoluteFilePath() == loadedFrom_ && QFileInfo::exists(path)) {
        const QString copy = path + QLatin1Char('.') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                             QStringLiteral(".bak");
        if (!QFileInfo::exists(copy) && !QFile::copy(path, copy)) {
            if (error) *error = QStringLiteral("cannot keep a copy of %1 before rewriting it").arg(path);
            return false;
        }
        backupPath_ = copy;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    file.write(ToText().toUtf8());
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    // Once it has been rewritten in UTF-8, later saves of the file make no further backup.
    keepOriginal_ = false;
    return true;
}

const IniFile::Section* IniFile::FindSection(const QString& name) const {
    for (const Section& section : sections_) {
        if (!section.name.isEmpty() && SameName(section.name, name)) return &section;
    }
    return nullptr;
}

// A missing section is appended at the end and marked as added, so ToText puts a blank line before
// it; the unnamed first section is created when a failed Load left none.
IniFile::Section& IniFile::SectionFor(const QString& name) {
    for (Section& section : sections_) {
        if (!section.name.isEmpty() && SameName(section.name, name)) return section;
    }
    if (sections_.empty()) sections_.push_back(Section{});
    sections_.push_back(Section{name, {}, true});
    return sections_.back();
}

// Only the first section and the first key of a given name count; later duplicates are never read.
const IniFile::Line* IniFile::FindEntry(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const Line& line : s->lines) {
        if (line.isEntry && SameName(line.key, key)) return &line;
    }
    return nullptr;
}

bool IniFile::Contains(const QString& section, const QString& key) const {
    return FindEntry(section, key) != nullptr;
}

QStringList IniFile::Sections() const {
    QStringList names;
    for (const Section& section : sections_) {
        if (!section.name.isEmpty()) names.append(section.name);
    }
    return names;
}

QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->lines) {
            if (line.isEntry) keys.append(line.key);
        }
    }
    return keys;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Line* line = FindEntry(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const Line* line = FindEntry(section, key);
    if (!line) return defaultValue;
    bool ok = false;
    // Base 10 only; "12abc", an empty value or a number beyond the int range gives the default.
    const int value = line->value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    const Line* line = FindEntry(section, key);
    if (!line) return defaultValue;
    // "TRUE" or "false" in any case, then any integer ("2" is true); "yes" gives the default.
    if (SameName(line->value, QLatin1String("true"))) return true;
    if (SameName(line->value, QLatin1String("false"))) return false;
    bool ok = false;
    const int value = line->value.toInt(&ok, 10);
    return ok ? value != 0 : defaultValue;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const {
    const Line* line = FindEntry(section, key);
    if (!line) return defaultValue;
    QString text = line->value;
    text.replace(QLatin1Char(','), QLatin1Char('.')); // a file written with a decimal comma
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "1,5" reads as 1.5; infinity or NaN gives the default.
    return ok && std::isfinite(value) ? value : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Section& s = SectionFor(section);
    for (Line& line : s.lines) {
        if (line.isEntry && SameName(line.key, key)) {
            line.value = OneLine(value);
            return;
        }
    }
    Line line;
    line.key = key;
    line.value = OneLine(value);
    line.isEntry = true;
    // after the last entry, so that blank lines closing the section stay at its end
    auto at = s.lines.end();
    // Steps back over trailing blank lines only: with lines ["a=1", "", ""] the new key goes in at
    // position 1, and a comment line stops the search.
    while (at != s.lines.begin() && !std::prev(at)->isEntry && std::prev(at)->raw.trimmed().isEmpty())
        --at;
    s.lines.insert(at, line);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
    // the shortest text that reads back as the same number
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void IniFile::EraseKey(const QString& section, const QString& key) {
    for (Section& s : sections_) {
        if (s.name.isEmpty() || !SameName(s.name, section)) continue;
        // Unlike the reads, this removes the key from every section of that name, along with every
        // duplicate entry.
        std::erase_if(s.lines, [&](const Line& line) { return line.isEntry && SameName(line.key, key); });
    }
}

} // namespace qm
