// Folders the tests read from. Their values are written into one generated source at configure
// time, so that no other test source carries a path of this checkout in its compile line and a
// second checkout of the tree shares the compiler cache.
#pragma once

const char* FenwixTestFixturesDir();
const char* FenwixTestBinDir();
const char* FenwixTestDictDir();
