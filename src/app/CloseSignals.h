#pragma once

class QWidget;

namespace qm {

// A desktop logout, kill -TERM, Ctrl+C or a closed terminal (SIGTERM, SIGINT, SIGHUP) closes the
// main window through the event loop, the same way as its close button: settings written, the
// database ended cleanly. Modal windows above it are closed first. Call first with no window,
// before anything slow (database creation, upgrade) starts, so that a signal then is kept; a later
// call names the main window.
bool InstallCloseSignals(QWidget* mainWindow);

// A close signal has arrived since the handlers were installed (start-up checks it before showing
// the main window, and closes it at once instead).
bool CloseRequested();

} // namespace qm
