#pragma once

class QWidget;

namespace qm {

// A desktop logout, kill -TERM, Ctrl+C or a closed terminal (SIGTERM, SIGINT, SIGHUP) closes the
// main window through the event loop, the same way as its close button: settings written, the
// database ended cleanly. Modal windows above it are closed first. Call once, after the main
// window exists; a later call replaces the window.
bool InstallCloseSignals(QWidget* mainWindow);

} // namespace qm
