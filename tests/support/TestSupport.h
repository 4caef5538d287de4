#pragma once

#include <QString>
#include <functional>

namespace qm::test {

// A fresh folder under the system's temporary folder, kept for the life of the test program
// (the embedded server keeps files open until the process ends).
QString FreshFolder(const QString& name);

// The network server the CI script starts ("host:port"), or empty when none runs.
QString NetworkServer();

// Points HOME and the XDG folders at a fresh profile so a test program never touches the real one.
void UseFreshProfile();

// Work to do when the tests of the program have run, before the application object goes (closing
// the program's databases); run in the reverse order of registration.
void OnTestProgramEnd(std::function<void()> work);
void AtTestProgramEnd();

} // namespace qm::test
