/*
 * Each path derives from the compile-time TOVIK_PROJECT_DIR, so the subfolders move with that one
 * definition.
 */
#include "drivers/SourceFolders.h"

namespace tovik::test {

std::filesystem::path projectFolder() { return TOVIK_PROJECT_DIR; }

std::filesystem::path resourcesFolder() { return projectFolder() / "resources"; }

std::filesystem::path fixturesFolder() { return projectFolder() / "tests" / "fixtures"; }

}  // namespace tovik::test
