// Fills a note of two layers through the item dialogs, as the editor tests do, and draws what the
// clerk sees into PNG files, for a look:
//   fill_look FOLDER [LANGUAGE]
// (LANGUAGE, "English" for instance, shows the windows in that interface language)
// writes one picture of each dialog filled before "Ок" (cargo1.png, cargo2.png, wagon1.png,
// wagon2.png, container.png, seal_wagon.png, seal_container.png, crossing.png, payer.png,
// carrier.png, document.png), the warnings of the wrong numbers (wagon_warning.png,
// container_warning.png), and after saving and opening the note again the editor's window
// (reopened_window.png), the front side in the final view (reopened_front.png), the item grids of
// the first panel of each list (grid_*.png) and the wagon statement (reopened_wagons.png), the cargo
// and container dialogs of the note opened for viewing (view_cargo.png, view_container.png), and the
// printed front of the first sheet with the wagon statement (printed.pdf).
#include "DBAlias.h"
#include "DBStreamer.h"
#include "NoteFill.h"
#include "NoteLoad.h"
#include "PrintNote.h"
#include "TMDLang.h"
#include "TSmgsEditForm.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "TestSupport.h"
#include "Upgrade.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <memory>

using namespace qm;

namespace {

// The controls the Tab key visits, in order, from the first one of the window.
QString TabChain(QWidget& w) {
    QStringList names;
    QWidget* first = w.nextInFocusChain();
    QWidget* at = first;
    for (int guard = 0; at && guard < 200; ++guard) {
        if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) && at != &w &&
            w.isAncestorOf(at))
            names << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
        at = at->nextInFocusChain();
        if (at == first) break;
    }
    return names.join(QStringLiteral(" > "));
}

void Save(QWidget& w, const QString& folder, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(60);
    if (!w.grab().save(folder + "/" + name + ".png"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    if (qobject_cast<QDialog*>(&w))
        std::fprintf(stderr, "tab order of %s: %s\n", qPrintable(name), qPrintable(TabChain(w)));
}

} // namespace

int main(int argc, char** argv) {
    test::UseFreshProfile();
    QApplication app(argc, argv);
    const test::LookStart look = test::StartLook(argc, argv);
    if (!look.db) return 1;
    const QString& folder = look.folder;
    DBStreamer* db = look.db;
    // The directory rows are put back before the database closes at the end.
    auto directories = std::make_unique<test::FillDirectories>(db);
    test::TestPrompts::Install();
    QWidget mainWindow; // the translation lists live while a window of the program does
    (new TMDLang(&mainWindow))->Apply();
    if (argc > 2) {
        const QString source = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
        if (!SwitchLanguage(QString::fromLocal8Bit(argv[2]), source + "/resources/Languages")) return 4;
    }

    NoteCounter counter;
    const NoteLoadResult fresh = LoadNewNote(db, counter);
    if (fresh.status != NoteLoadResult::Done) return 2;
    qlonglong hid = 0;
    {
        TSmgsEditForm editor(nullptr, db, fresh.prefix, TSmgsEditForm::New);
        editor.resize(1260, 980);
        editor.show();
        editor.activateWindow();
        if (!QTest::qWaitForWindowActive(&editor, 2000)) qWarning("the editor is not active");
        test::NoteFill fill([&](QWidget& w, const QString& name) { Save(w, folder, name); });
        test::NoteFill::TypeNumber(editor, QStringLiteral("40417"));
        fill.AddEnglishLayer(editor);
        fill.FillItems(editor);
        for (const QString& m : fill.missedChoices + fill.unconfirmed)
            std::fprintf(stderr, "fill: %s\n", qPrintable(m));
        std::fprintf(stderr, "told while filling: %s\n",
                     qPrintable(test::TestPrompts::Get().warnings.join(QStringLiteral(" / "))));
        editor.SaveClick();
        DBAlias* nakl = db->FindAlias(fresh.prefix + "nakl");
        if (nakl && nakl->Locate(QStringLiteral("PARENTID"), 0))
            hid = nakl->FieldByName(QStringLiteral("HID"))->AsInteger();
        editor.close();
    }
    const NoteLoadResult reopened = LoadNoteForEdit(db, hid);
    if (reopened.status != NoteLoadResult::Done) return 3;
    {
        TSmgsEditForm editor(nullptr, db, reopened.prefix, TSmgsEditForm::Edit);
        editor.resize(1260, 980);
        editor.show();
        Save(editor, folder, "reopened_window");
        // Each list's panel with its grid, as a click on its box opens it.
        for (const char* panel : {"Panel_G6", "Panel_G7", "Panel_G15", "Panel_G15_3", "Panel_G19",
                                  "Panel_G22", "Panel_G23", "Panel_G24"}) {
            QFrame* p = editor.Panel(QLatin1String(panel));
            if (!p) continue;
            p->show();
            p->raise();
            Save(*p, folder, QStringLiteral("grid_") + QLatin1String(panel).mid(6));
            p->hide();
        }
        editor.findChild<QToolButton*>("ToolButton2")->click(); // the final view
        Save(*editor.findChild<QWidget*>("PagePanel1"), folder, "reopened_front");
        editor.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(3);
        Save(editor, folder, "reopened_wagons");
        editor.close();
    }
    // The note opened for viewing: the cargo and the container dialogs read-only.
    const NoteLoadResult viewed = LoadNoteForView(db, hid);
    if (viewed.status == NoteLoadResult::Done) {
        TSmgsEditForm editor(nullptr, db, viewed.prefix, TSmgsEditForm::View);
        editor.show();
        test::NoteFill look([&](QWidget& w, const QString& name) { Save(w, folder, name); });
        look.Change(editor, TSmgsEditForm::Gruz, QStringLiteral("view_cargo"), {});
        look.Change(editor, TSmgsEditForm::Kont, QStringLiteral("view_container"), {});
        editor.close();
    }
    // The note printed: the front of the first sheet and the wagon statement.
    PrintChoice print;
    print.items = QStringList{QStringLiteral("smgs0101"), QStringLiteral("smgs07vag")};
    QString error;
    if (!PrintNoteToPdf(db, hid, print, folder + "/printed.pdf", &error))
        std::fprintf(stderr, "print: %s\n", qPrintable(error));
    directories.reset();
    test::AtTestProgramEnd();
    return 0;
}
