/*
 * Keeps one process-wide set of hooks for warnings, questions, file choices and modal windows,
 * filled on first use with the plain Qt dialogs. Restore overwrites the whole set, so every hook a
 * caller replaced is dropped together.
 */
#include "NsiHooks.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace qm {

namespace {

NsiHooks DefaultHooks() {
    NsiHooks h;
    h.warn = [](QWidget* owner, const QString& text, const QString& caption) {
        QMessageBox::warning(owner, caption, text);
    };
    h.ask = [](QWidget* owner, const QString& text, const QString& caption) {
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    h.openFile = [](QWidget* owner, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
    };
    h.saveFile = [](QWidget* owner, const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(owner, caption, QString(), filter);
    };
    h.exec = [](QDialog& dialog) { return dialog.exec(); };
    return h;
}

} // namespace

NsiHooks& NsiHooks::Current() {
    // A function-local static, built on the first call to Current and shared by every caller
    // after.
    static NsiHooks hooks = DefaultHooks();
    return hooks;
}

void NsiHooks::Restore() {
    Current() = DefaultHooks();
}

} // namespace qm
