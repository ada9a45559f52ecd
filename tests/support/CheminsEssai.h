#pragma once

#include <QString>

// A path of the source or build tree a test program needs (the common folder, a helper program, an
// assembly), under its key: read at run time from "<program>.chemins" beside the running program, which
// the build writes (qel_test_paths in tests/CMakeLists.txt). Such paths are not compiled in: a
// definition holding the clone's folder is hashed by the compiler cache as written, so that every source
// of the program would be compiled again in a clone elsewhere.
//
// Every program declared so knows SOURCE_DIR (the source root), COMMON_DIR (its common folder) and
// TEST_DATA_DIR (tests/data); the others are its own. A key or a file that is missing stops the program
// with a message naming both: the build does not describe the program, no test can be trusted.
QString CheminEssai(const char *Cle);
