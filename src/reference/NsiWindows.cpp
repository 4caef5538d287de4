/*
 * Opens a directory's edit window modally and fills a directory menu from the catalogue. Each menu
 * item, when chosen, hands its catalogue definition to the callback the caller gave.
 */
#include "NsiWindows.h"

#include "Prompts.h"
#include "TMDLang.h"
#include "TNsiEditForm.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace qm {

void OpenNsiDirectory(QWidget* owner, DBStreamer* db, const NsiDefinition& definition,
                      const QString& languages, const NsiStateStore& state) {
    // The unique_ptr frees the window when this function returns, once the modal run is over. The
    // window's destructor then writes its state through state.write.
    auto form = std::make_unique<TNsiEditForm>(owner, definition.Query(), definition.Table(),
                                               NsiTr(definition.Title()), db, state);
    form->SetColumns(definition.Captions(NsiTr), definition.Fields(), languages);
    Prompts::Exec(*form);
}

void FillNsiMenu(QMenu* menu, const std::function<void(const NsiDefinition&)>& chosen) {
    if (!menu) return;
    // menu->actions() returns its list by value, so removing and deleting items inside the loop
    // does not disturb the loop. Only items named NSI_… are removed; the menu's other items stay.
    for (QAction* a : menu->actions())
        if (a->objectName().startsWith(QLatin1String("NSI_"))) {
            menu->removeAction(a);
            delete a;
        }
    for (const NsiDefinition& d : NsiCatalogue()) {
        QAction* item = menu->addAction(d.Caption());
        item->setObjectName(QLatin1String(d.menuItem));
        const NsiDefinition* def = &d;
        // The menu is the connection's context, so the connection ends with the menu. An empty
        // chosen makes the item do nothing.
        QObject::connect(item, &QAction::triggered, menu, [chosen, def] {
            if (chosen) chosen(*def);
        });
    }
}

QString NsiTr(const QString& text) {
    return TranslateText(text);
}

} // namespace qm
