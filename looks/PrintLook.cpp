// Opens the print dialog from the editor on a sample note and draws it and its preview into PNG
// files, for a look (not a test):
//   QM_BIN_DIR=build/bin print_look FOLDER
// writes print_dialog.png, preview.png (the first sheet), preview_all.png (every page),
// preview_statement.png (the wagon statement) and screen.png (the whole screen with the preview).
#include "DBStreamer.h"
#include "NoteLoad.h"
#include "SampleNotes.h"
#include "TSmgsEditForm.h"
#include "TSmgsPrintForm.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "TestSupport.h"
#include "Upgrade.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <functional>

using namespace qm;

namespace {

void Settle(int ms = 400) {
    for (int i = 0; i < ms / 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

void Save(QWidget* w, const QString& path) {
    Settle();
    w->grab().save(path);
}

} // namespace

int main(int argc, char** argv) {
    test::UseFreshProfile();
    QApplication app(argc, argv);
    const test::LookStart look = test::StartLook(argc, argv);
    if (!look.db) return 1;
    const QString& folder = look.folder;
    DBStreamer* db = look.db;
    InsertSampleNotes(db, 6, QDate::currentDate(), 2);
    // A note with several wagons, so that its wagon statement has rows.
    const qlonglong hid =
        db->ExecuteScalar(
              "SELECT n.HID FROM NAKL n WHERE n.PARENTID=0 ORDER BY (SELECT COUNT(*) FROM NAKL_VAG v "
              "WHERE v.NAKL=n.HID) DESC, n.HID LIMIT 1")
            .toLongLong();
    const NoteLoadResult loaded = LoadNoteForEdit(db, hid);
    if (loaded.status != NoteLoadResult::Done) return 2;
    TSmgsEditForm editor(nullptr, db, loaded.prefix, TSmgsEditForm::Edit);
    editor.resize(1200, 900);
    editor.show();
    Settle();

    auto& prompts = test::TestPrompts::Install();
    prompts.onExec = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<TSmgsPrintForm*>(&dialog)) {
            print->ReportFolder = qEnvironmentVariable("QM_BIN_DIR") + "/Reports";
            print->show();
            Save(print, folder + "/print_dialog.png");
            if (qEnvironmentVariableIsSet("QM_LOOK_HOLD")) Settle(5000); // time for a screenshot from outside
            // The wagon statement printed whatever the note needs.
            const std::function<void(QTreeWidgetItem*)> mark = [&](QTreeWidgetItem* node) {
                if (TSmgsPrintForm::Fields(node) == "smgs07vag" && TSmgsPrintForm::Image(node) == 0)
                    print->Toggle(node);
                for (int i = 0; i < node->childCount(); ++i)
                    mark(node->child(i));
            };
            for (int i = 0; i < print->Tree()->topLevelItemCount(); ++i)
                mark(print->Tree()->topLevelItem(i));
            print->BitBtn3Click();
            for (const QString& w : prompts.warnings)
                qWarning("said: %s", qPrintable(w));
            return int(QDialog::Rejected);
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->show();

            Save(preview, folder + "/preview.png");
            QScreen* screen = QGuiApplication::primaryScreen();
            screen->grabWindow(0).save(folder + "/screen.png");
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
                widget->setCurrentPage(widget->pageCount());
                widget->fitInView();
                Save(preview, folder + "/preview_statement.png");
                widget->setViewMode(QPrintPreviewWidget::AllPagesView);
                Save(preview, folder + "/preview_all.png");
            }
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    };
    editor.ToolButton3Click();
    return 0;
}
