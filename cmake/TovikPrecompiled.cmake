# Precompiled headers: the standard and third-party headers that most objects include
# are parsed once per target instead of once per object. Only such headers go in,
# never the project's own, so that every file still includes what it uses and
# scripts/layers.sh still sees every include. The kit has one of the standard headers
# alone; the layers above it share the foundation's, the test programs one of their
# own, and the test network's libraries theirs. A shared header is made by the target
# whose definitions every user also has: GCC refuses it where one that it was made with
# is missing. Each copy of a header costs a tree about 120 MB.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
#
# GCC before 13 does not keep the `#pragma GCC diagnostic` state of the headers in a
# precompiled header (GCC bug 64117). libstdc++ 12 silences with such pragmas the false
# -Wstringop-overflow reports that its string code gives once optimised, so under a
# precompiled header they come back wherever a literal joins a string. An optimised
# build with that compiler (the Release tree) goes without precompiled headers: its
# warnings stay those of the code. Its unoptimised trees (-O0) are not affected.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()
set(tovik_pch_standard_headers
  <algorithm> <any> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <deque>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
  <string_view> <unordered_map> <utility> <variant> <vector>)
# Loading the JSON and formatting libraries from a precompiled header costs a file
# that does not use them about half a second: the kit, where few files do, goes
# without them.
set(tovik_pch_headers ${tovik_pch_standard_headers} <nlohmann/json.hpp> <fmt/format.h>)
set(tovik_pch_test_headers ${tovik_pch_headers} <gtest/gtest.h>)

# ccache takes a precompiled header from clang only when no time stamp is written in it.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(tovik_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
