#pragma once

class QWidget;

namespace qm {

// The mouse wheel scrolls the page under the pointer. A control that steps its value with the
// wheel (a combo box, a spin box, a date field, a slider) takes the wheel only while it has the
// keyboard focus, and the wheel never gives it the focus: a value never changes under a pointer
// that only passes over it. Installed once on the application, for every window of the program.
void InstallWheelGuard();

// Whether the wheel over `w` goes to `w` itself (false: it goes on to the page behind).
bool TakesWheel(const QWidget* w);

} // namespace qm
