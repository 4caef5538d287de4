// Draws notes of a database in the editor's final view into PNG files, to lay beside their print:
//   note_look LOCATION FOLDER NUMBER...
// writes NUMBER_front.png, NUMBER_back1.png, NUMBER_back2.png and the attachment pages the note shows
// (NUMBER_wagons.png, NUMBER_containers.png, NUMBER_cargo.png, NUMBER_sheet.png).
#include "DBStreamer.h"
#include "NetworkAccount.h"
#include "NoteLoad.h"
#include "PrintNote.h"
#include "TSmgsEditForm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

using namespace qm;

int main(int argc, char** argv) {
    test::UseFreshProfile();
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "note_look LOCATION FOLDER NUMBER...\n");
        return 2;
    }
    const QString location = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    DBStreamer db(nullptr, QStringLiteral("gr"), false, location, CredentialsFor(location));
    if (!db.Connected()) {
        std::fprintf(stderr, "no database at %s\n", argv[1]);
        return 1;
    }
    const char* const pages[] = {"front", "back1", "back2", "wagons", "containers", "cargo", "sheet"};
    for (int a = 3; a < argc; ++a) {
        const QString number = QString::fromLocal8Bit(argv[a]);
        qlonglong hid = 0;
        QString error;
        if (!FindNoteByNumber(&db, number, &hid, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const NoteLoadResult loaded = LoadNoteForView(&db, hid);
        if (loaded.status != NoteLoadResult::Done) {
            std::fprintf(stderr, "%s\n", qPrintable(loaded.error));
            return 1;
        }
        {
            TSmgsEditForm form(nullptr, &db, loaded.prefix, TSmgsEditForm::View);
            form.resize(1260, 980);
            form.show();
            app.processEvents();
            form.findChild<QToolButton*>(QStringLiteral("ToolButton2"))->click(); // final view
            app.processEvents();
            auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            for (int i = 0; i < 7; ++i) {
                QWidget* panel = form.findChild<QWidget*>(QStringLiteral("PagePanel%1").arg(i + 1));
                const int tab =
                    tabs->indexOf(form.findChild<QWidget*>(QStringLiteral("TabSheet%1").arg(i + 1)));
                if (i >= 3 && (tab < 0 || !tabs->isTabVisible(tab))) continue;
                if (tab >= 0) tabs->setCurrentIndex(tab);
                app.processEvents();
                if (i >= 3) panel->adjustSize();
                panel->grab().save(folder + '/' + number + '_' + QLatin1String(pages[i]) + ".png");
            }
            form.close();
        }
        FreeNoteDatasets(&db, loaded.prefix);
    }
    return 0;
}
