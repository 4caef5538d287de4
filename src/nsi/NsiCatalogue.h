#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qm {

class DBAlias;
class DBStreamer;

// One reference directory (НСИ) as the directory menus open it: the menu item and its caption, the
// window title (Russian, translated before it is shown), the table, and two parallel column lists.
// A field entry that begins with "lang_" stands for one column per language: the rest of the entry
// is the base name, the columns are named base "_" code (NAME_RUS, NAME_ENG).
struct NsiDefinition {
    const char* menuItem; // "NSI_002" … "NSI_018"
    const char* caption;  // of the menu item
    const char* title;    // of the window
    const char* table;
    const char* captions; // column captions, ";"-separated, each translated by itself
    const char* fields;   // column fields, ";"-separated

    // "SELECT A.* FROM " table " A": every column of the table under the correlation name A.
    QString Query() const;
    QString Table() const { return QString::fromLatin1(table); }
    QString Title() const { return QString::fromUtf8(title); }
    QString Caption() const { return QString::fromUtf8(caption); }
    QString Fields() const { return QString::fromLatin1(fields); }
    // The captions, each passed through `translate` (none: unchanged), joined with ";".
    QString Captions(const std::function<QString(const QString&)>& translate = {}) const;
};

// The seventeen directories in the order of the directory menus.
const std::vector<NsiDefinition>& NsiCatalogue();
// A directory by its menu item ("NSI_016") or its table ("PNSI_STA"), without regard to case;
// null when there is none.
const NsiDefinition* FindNsi(const QString& menuItemOrTable);

// The entries of a ";"-list: an entry runs to the next ";" or to the end; empty entries are kept,
// so that two parallel lists stay in step.
QStringList NsiEntries(const QString& list);

// The language list of a window opened from the main window: "RUS" first, then every distinct
// non-empty NAME of NSI_LANGS in upper case, each once. Without a connection or without the table
// it is "RUS".
QString MainLanguageList(DBStreamer* db);
// The language list of a note's layers (or an item dialog's layer buttons): the codes in the given
// order, in upper case, each once, empty codes left out.
QString LayerLanguageList(const QStringList& layerCodes);

// One grid column of a directory window.
struct NsiColumn {
    QString field; // the dataset column shown
    QString title; // its title ("Наименование (RUS)" for a language column)
    QString code;  // the language code of a language column, empty for a plain one
};

// The grid columns of a directory definition (the maintenance window): plain entries as they
// stand, "lang_" entries as one column per code of the language list whose column exists in
// `rows` (none: every language column is taken as existing). Empty field entries are skipped.
std::vector<NsiColumn> NsiColumns(const QString& captions, const QString& fields, const QString& languages,
                                  const DBAlias* rows);

// The key under which the width of a directory column is kept: table "." field.
QString NsiWidthKey(const QString& table, const QString& field);
// Reads the stored widths (OPT_COLUMNS_WIDTH opened under `aliasName`) of the keys; a key without a
// stored width greater than zero is left out. Without the table nothing is found.
QHash<QString, int> ReadColumnWidths(DBStreamer* db, const QString& aliasName, const QStringList& keys);
// Stores the widths: an existing row of the key is changed, otherwise a row is added. A failure
// (no table, a write refused) leaves the rest unwritten and is not reported.
void WriteColumnWidths(DBStreamer* db, const QString& aliasName, const QList<QPair<QString, int>>& widths);

} // namespace qm
