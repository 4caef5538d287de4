#pragma once

#include "DBStreamer.h"

#include <QString>

namespace qm::test {

// The embedded database of this test program: a fresh folder with the delivered structure and
// rows, made at the first call and kept until the program ends (the embedded engine starts once
// per process, so a test program owns one folder).
DBStreamer* EmbeddedDb();
QString EmbeddedFolder();

// The network server CI starts (QM_TEST_NETWORK), connected at the first call; none when no server
// is given.
DBStreamer* NetworkDb();

} // namespace qm::test
