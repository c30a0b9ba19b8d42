#pragma once

#include <filesystem>

namespace tovik::test {

// The checkout's folders that tests and benchmarks read from. Only SourceFolders.cpp
// is compiled with where the checkout lies, so every other object stays the same, and
// cached, whichever folder a clone is in.
std::filesystem::path projectFolder();
std::filesystem::path resourcesFolder();  // the shipped resources
std::filesystem::path fixturesFolder();   // tests/fixtures

}  // namespace tovik::test
