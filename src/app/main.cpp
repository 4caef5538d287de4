// Quillmark: start-up. One process per user: a second start brings the first one's window to the
// front and ends; the main window does the rest.
#include "AppPaths.h"
#include "CloseSignals.h"
#include "SingleInstance.h"
#include "TMDLang.h"
#include "TMainForm.h"
#include "WheelGuard.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qm::SingleInstance instance;
    if (!instance.Acquire()) {
        instance.AskToRaise(); // already running for this user: its window comes up, this one ends
        return 0;
    }
    qm::InstallCloseSignals(nullptr); // a logout during the first start still ends cleanly
    qm::MakeAppFolders();
    qm::InstallWheelGuard(); // the wheel scrolls pages; a value changes only in the focused control
    qm::InstallCalendarLanguage();
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmark"));
    if (const QString icon = qm::IconFilePath(); !icon.isEmpty()) QApplication::setWindowIcon(QIcon(icon));
    try {
        qm::TMainForm window;
        qm::InstallCloseSignals(&window);
        instance.Listen([&window] { window.BringToFront(); });
        if (qm::CloseRequested()) {
            window.close(); // asked to end while starting: settings written, nothing shown
            return 0;
        }
        window.ShowAsSaved();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillmark"), QString::fromLocal8Bit(e.what()));
    }
    return 1; // the start failed and the clerk was told why
}
