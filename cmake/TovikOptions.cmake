# Compile options of the project's own targets, carried by an interface target
# instead of global flags so that nothing leaks into a parent project.
add_library(tovik_options INTERFACE)
target_compile_features(tovik_options INTERFACE cxx_std_20)
target_compile_options(tovik_options INTERFACE -Wall -Wextra)
# GCC 12's -Wrestrict misreads the optimised inlining of std::string's operator+
# ("x" + std::to_string(i) "may overlap up to 9223372036854775813 bytes"); GCC 13
# no longer warns there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tovik_options INTERFACE -Wno-restrict)
endif()
if(TOVIK_WERROR)
  target_compile_options(tovik_options INTERFACE -Werror)
endif()
# The sanitizer trees keep line tables only (after the build type's -g, so they win):
# a report still names file and line, at a fraction of the size.
if(TOVIK_SANITIZE OR TOVIK_TSAN OR TOVIK_FUZZ)
  target_compile_options(tovik_options INTERFACE -g1)
endif()
# LLVM's linker links the sanitizer trees' libraries and programs several times faster.
if(TOVIK_SANITIZE OR TOVIK_TSAN OR TOVIK_FUZZ)
  target_link_options(tovik_options INTERFACE -fuse-ld=lld)
endif()
if(TOVIK_SANITIZE)
  target_compile_options(tovik_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tovik_options INTERFACE -fsanitize=address,undefined)
  # The sanitizers keep a record of every check and global, with pointers that a
  # position-independent program relocates at each start: millions of them in a test
  # program, which wrote its whole data section before the first test ran. Linked at a
  # fixed address, the program's own records are resolved when it links.
  target_link_options(tovik_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(TOVIK_TSAN)
  if(TOVIK_SANITIZE)
    message(FATAL_ERROR "TOVIK_TSAN and TOVIK_SANITIZE cannot be combined")
  endif()
  # GCC warns that Asio's memory fences are not modelled; its handlers also pass
  # through locked queues, which the sanitizer does see.
  target_compile_options(tovik_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  target_link_options(tovik_options INTERFACE -fsanitize=thread)
endif()

if(TOVIK_FUZZ)
  # Coverage for libFuzzer and the sanitizers on everything a fuzz target links.
  target_compile_options(tovik_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
  target_link_options(tovik_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds one source tree (every .cpp below DIR, optionally excluding some) to TARGET.
function(tovik_glob_sources target dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${excluded}")
  endforeach()
  target_sources(${target} PRIVATE ${sources})
endfunction()
