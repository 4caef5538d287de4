#pragma once

#include "NsiCatalogue.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace qm {

class DBStreamer;

// Where the directory window keeps its window state (the settings file, "Общие параметры" /
// "Статус НСИ": 0 normal, 1 minimised, 2 maximised). The main window and the note editor pass
// readers and writers of the settings file; without them the state is 0 and not kept.
struct NsiStateStore {
    std::function<int()> read;
    std::function<void(int)> write;
};

// Opens a directory for maintenance as both directory menus do: creates the window with the
// definition's query, table and translated title, sets its columns from the translated captions,
// the fields and the language list, shows it modally and frees it.
void OpenNsiDirectory(QWidget* owner, DBStreamer* db, const NsiDefinition& definition,
                      const QString& languages, const NsiStateStore& state = {});

// Fills a menu with one item per directory in catalogue order, each named by its menu item
// (NSI_002 …) and captioned with its Russian caption (the translation of the window that owns the
// menu translates it); choosing an item calls `chosen` with its definition. Items already in the
// menu are removed first.
void FillNsiMenu(QMenu* menu, const std::function<void(const NsiDefinition&)>& chosen);

// A text through the interface translation of the windows (unchanged while no translation is active).
QString NsiTr(const QString& text);

} // namespace qm
