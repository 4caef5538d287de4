#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

// A settings file a person can read and edit: "[Section]" lines and "Key=Value" lines, UTF-8,
// section and key names exactly as written (Russian words with blanks). Names are found without
// regard to case, as on Windows. Comments, blank lines and keys the program does not know are
// kept when the file is written again.
class IniFile {
public:
    IniFile() = default;

    // Reads a file. A missing, unreadable or garbled file gives an empty (or partial) content and
    // false; it never stops the caller. A file without a byte-order mark is UTF-8 unless it is not
    // UTF-8 at all, then Windows-1251 (see DecodeText).
    bool Load(const QString& path, QString* error = nullptr);
    void Parse(const QString& text);

    // Writes the file as a whole (a temporary file renamed into place), in UTF-8. A file that was
    // not read as clean UTF-8 (stray bytes, Windows-1251, unreadable) is first copied beside itself
    // as "NAME.YYYYMMDD-hhmmss.bak", so what the program could not understand is never lost; when
    // that copy cannot be made nothing is written.
    bool Save(const QString& path, QString* error = nullptr) const;
    QString ToText() const;

    bool Contains(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;

    // A line break in a value would end it early in the file; it is written as a blank.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    void EraseKey(const QString& section, const QString& key);

    // The copy the last Save kept of the file as it was (empty when none was needed).
    QString BackupPath() const { return backupPath_; }

private:
    struct Line {
        QString key; // empty for a comment, blank or unreadable line
        QString value;
        QString raw; // the line as read, written back for non-key lines
        bool isEntry = false;
    };
    struct Section {
        QString name; // empty for the lines before the first section
        std::vector<Line> lines;
        bool added = false; // made by a write, not read from the file
    };

    const Section* FindSection(const QString& name) const;
    Section& SectionFor(const QString& name);
    const Line* FindEntry(const QString& section, const QString& key) const;

    std::vector<Section> sections_;
    QString loadedFrom_;                // the file Load read from
    mutable bool keepOriginal_ = false; // that file was not understood whole: keep a copy before rewriting
    mutable QString backupPath_;
};

} // namespace qm
