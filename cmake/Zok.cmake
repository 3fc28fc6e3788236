# Helpers shared by every folder's CMakeLists.txt.
#
# Naming rules the helpers rely on:
#   foo.cpp            library source
#   foo_test.cpp       unit test (GoogleTest), runs everywhere
#   foo_roottest.cpp   test that needs root, /dev/net/tun or network namespaces;
#                      it skips itself with a clear message where they are missing
#                      and carries the CTest label "root"
#   foo_bench.cpp      Google Benchmark, built but never run by CTest
#   foo_fuzz.cpp       libFuzzer target (LLVMFuzzerTestOneInput) named foo_fuzz,
#                      built only in a ZOK_FUZZ build (scripts/fuzz.sh); seed
#                      inputs, where it has some, lie in foo_fuzz_corpus/ beside it
#   main.cpp           an executable's entry point, never part of a library
#   linux/             a module's calls into the operating system (OS_DIRS of
#                      zok_library); every other folder is portable and may
#                      include no POSIX or Linux header
#
# Test doubles and test helpers live in the module's testing/ folder and
# nowhere else, built by zok_test_support() into <module>_testing, which only
# test targets link:
#   testing/foo_fake.h/.cpp          a stand-in for foo (class FooFake), or for
#                                    a library or service foo
#   testing/foo_test_support.h/.cpp  any other helper for tests (temporary
#                                    folders, processes, namespaces, checks)
# zok_library() refuses such files in a library folder, and a library that
# links a *_testing target.

set(ZOK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

if(ZOK_FUZZ AND NOT TARGET zok_fuzz)
  add_custom_target(zok_fuzz)
endif()

# zok_require_dirs(<what> <dir>...): stops the configure step, naming the
# folder, when a listed folder does not exist (a typo or a folder not yet made
# would otherwise give an empty library or no tests without a word).
function(zok_require_dirs what)
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${dir})
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${dir})
      message(FATAL_ERROR "${what}: the listed folder ${shown} does not exist "
                          "(listed in ${CMAKE_CURRENT_LIST_FILE})")
    endif()
  endforeach()
endfunction()

# zok_modules(<folder>...): adds the module folders of this tree, in the
# order given (a module before the ones that use it). Every tree adds its
# modules so: a listed folder must exist and hold a CMakeLists.txt, and a
# sub-folder with a CMakeLists.txt that is not listed stops the configure step
# too, so a new module is never silently left out of the build.
function(zok_modules)
  set(here ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(module IN LISTS ARGN)
    if(NOT EXISTS ${here}/${module}/CMakeLists.txt)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${here}/${module})
      message(FATAL_ERROR "module ${shown}: no such folder, or it has no CMakeLists.txt "
                          "(listed in ${CMAKE_CURRENT_LIST_FILE})")
    endif()
  endforeach()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${here}/*)
  foreach(child IN LISTS children)
    get_filename_component(module ${child} NAME)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT module IN_LIST ARGN)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${child})
      message(FATAL_ERROR "module ${shown} has a CMakeLists.txt but is not listed in "
                          "zok_modules() of ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(module IN LISTS ARGN)
    add_subdirectory(${here}/${module})
  endforeach()
endfunction()

# zok_sources(<out-var> <dir>...): library sources of the given folders.
function(zok_sources out)
  zok_require_dirs("library sources" ${ARGN})
  set(result "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(f IN LISTS found)
      if(NOT f MATCHES "_(test|roottest|bench|fuzz)\\.cpp$" AND NOT f MATCHES "/main\\.cpp$")
        list(APPEND result ${f})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# zok_library(<name> DIRS <dir>... [OS_DIRS <dir>...] [PUBLIC_INCLUDE <dir>...]
#             [INTERNAL_INCLUDE <dir>...] [PRIVATE_INCLUDE <dir>...]
#             [INSTALL_INCLUDE <subdir>] [LINK <lib>...] [PRIVATE_LINK <lib>...]
#             [OS_LINK <lib>...])
# A static library of every source in DIRS and OS_DIRS; an INTERFACE library
# while it has none. DIRS hold the portable code, OS_DIRS the calls into the
# operating system (the module's linux/ folders). The OS sources are compiled
# in a target of their own, <name>_os, which alone sees OS_LINK's headers (our
# own Linux headers such as the route-netlink requests); the portable sources
# and headers are checked at build time to include no header but the C and
# C++ standard library's and those of nlohmann-json and Mbed TLS
# (cmake/zok_portable_check.cmake), so a POSIX or Linux call cannot creep in.
# Headers: PUBLIC_INCLUDE what the library's users include (installed under
# include/<INSTALL_INCLUDE> when that is given), INTERNAL_INCLUDE what the
# tree's other targets may include but an installed user never sees,
# PRIVATE_INCLUDE the library's own. LINK is what the library and its users
# may include; PRIVATE_LINK what only the library's own files may (its users
# link it, but may not include it). Every such library takes part in the
# layering check (zok_layering_check): its files include only its own headers
# and those of the libraries it links, and no two libraries link each other.
function(zok_library name)
  cmake_parse_arguments(Z "" "INSTALL_INCLUDE"
                        "DIRS;OS_DIRS;PUBLIC_INCLUDE;INTERNAL_INCLUDE;PRIVATE_INCLUDE;LINK;PRIVATE_LINK;OS_LINK" ${ARGN})
  zok_require_dirs(${name} ${Z_DIRS} ${Z_OS_DIRS} ${Z_PUBLIC_INCLUDE} ${Z_INTERNAL_INCLUDE} ${Z_PRIVATE_INCLUDE})
  foreach(dir IN LISTS Z_DIRS Z_OS_DIRS)
    file(GLOB doubles CONFIGURE_DEPENDS ${dir}/*_fake.* ${dir}/*_test_support.*)
    if(doubles OR dir MATCHES "/testing$")
      message(FATAL_ERROR "${name}: test doubles and helpers belong in the module's testing/ folder, "
                          "built by zok_test_support(), not in a library folder: ${dir} ${doubles}")
    endif()
  endforeach()
  foreach(lib IN LISTS Z_LINK Z_PRIVATE_LINK Z_OS_LINK)
    if(lib MATCHES "_testing$")
      message(FATAL_ERROR "${name}: a library never links test support (${lib}); only tests do")
    endif()
  endforeach()
  set(usage "")
  foreach(dir IN LISTS Z_PUBLIC_INCLUDE Z_INTERNAL_INCLUDE)
    list(APPEND usage $<BUILD_INTERFACE:${dir}>)
  endforeach()
  if(Z_INSTALL_INCLUDE)
    list(APPEND usage $<INSTALL_INTERFACE:include/${Z_INSTALL_INCLUDE}>)
  endif()
  zok_sources(srcs ${Z_DIRS})
  set(os_srcs "")
  if(Z_OS_DIRS)
    zok_sources(os_srcs ${Z_OS_DIRS})
  endif()
  if(os_srcs)
    add_library(${name}_os OBJECT ${os_srcs})
    target_include_directories(${name}_os PRIVATE ${Z_PUBLIC_INCLUDE} ${Z_INTERNAL_INCLUDE} ${Z_PRIVATE_INCLUDE})
    target_link_libraries(${name}_os PRIVATE ${Z_LINK} ${Z_PRIVATE_LINK} ${Z_OS_LINK})
    list(APPEND srcs $<TARGET_OBJECTS:${name}_os>)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${usage} PRIVATE ${Z_PRIVATE_INCLUDE})
    target_link_libraries(${name} PUBLIC ${Z_LINK})
    if(Z_PRIVATE_LINK)
      target_link_libraries(${name} PRIVATE ${Z_PRIVATE_LINK})
    endif()
    foreach(lib IN LISTS Z_OS_LINK)
      target_link_libraries(${name} PRIVATE $<LINK_ONLY:${lib}>)
    endforeach()
    zok_portable_check(${name} ${Z_DIRS} ${Z_PUBLIC_INCLUDE} ${Z_INTERNAL_INCLUDE} ${Z_PRIVATE_INCLUDE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${usage})
    target_link_libraries(${name} INTERFACE ${Z_LINK})
    foreach(lib IN LISTS Z_PRIVATE_LINK)
      target_link_libraries(${name} INTERFACE $<LINK_ONLY:${lib}>)
    endforeach()
  endif()
  set_property(TARGET ${name} PROPERTY ZOK_PUBLIC_INCLUDE ${Z_PUBLIC_INCLUDE})
  set_property(TARGET ${name} PROPERTY ZOK_INSTALL_INCLUDE ${Z_INSTALL_INCLUDE})
  set_property(TARGET ${name} PROPERTY ZOK_INTERNAL_INCLUDE ${Z_INTERNAL_INCLUDE})
  set_property(TARGET ${name} PROPERTY ZOK_PRIVATE_INCLUDE ${Z_PRIVATE_INCLUDE})
  set_property(TARGET ${name} PROPERTY ZOK_FILE_DIRS ${Z_DIRS} ${Z_OS_DIRS} ${Z_PUBLIC_INCLUDE} ${Z_INTERNAL_INCLUDE}
                                                  ${Z_PRIVATE_INCLUDE})
  set_property(GLOBAL APPEND PROPERTY ZOK_LAYERED_TARGETS ${name})
  # Once, at the end of the configure step, when every library is known.
  get_property(deferred GLOBAL PROPERTY ZOK_LAYERING_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ZOK_LAYERING_DEFERRED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zok_layering_check)
  endif()
endfunction()

# zok_umbrella(<name> LINK <lib>...): an INTERFACE library that stands for
# the libraries it links (a module's whole library); it takes part in the
# layering check as their sum.
function(zok_umbrella name)
  cmake_parse_arguments(Z "" "" "LINK" ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${Z_LINK})
  set_property(GLOBAL APPEND PROPERTY ZOK_LAYERED_TARGETS ${name})
endfunction()

# The libraries a layered library links directly, layered ones only; with
# PUBLIC_ONLY only those its users may include too (not its PRIVATE_LINK or
# OS_LINK ones).
function(zok_layered_links target out)
  get_property(layered GLOBAL PROPERTY ZOK_LAYERED_TARGETS)
  get_target_property(type ${target} TYPE)
  set(public_only FALSE)
  if(ARGC GREATER 2 AND ARGV2 STREQUAL "PUBLIC_ONLY")
    set(public_only TRUE)
  endif()
  if(type STREQUAL "INTERFACE_LIBRARY" OR public_only)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  set(result "")
  foreach(lib IN LISTS links)
    if(public_only AND lib MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST layered)
      list(APPEND result ${lib})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Depth-first walk for circles: stops the configure step naming the first.
function(zok_layering_walk target path)
  if(target IN_LIST path)
    list(FIND path ${target} at)
    list(SUBLIST path ${at} -1 circle)
    list(APPEND circle ${target})
    list(JOIN circle " -> " shown)
    message(FATAL_ERROR "Libraries that link each other in a circle: ${shown}. "
                        "Arrows between libraries only go down: move what both need into the lower one.")
  endif()
  get_property(done GLOBAL PROPERTY ZOK_LAYERING_DONE)
  if(target IN_LIST done)
    return()
  endif()
  zok_layered_links(${target} links)
  foreach(lib IN LISTS links)
    zok_layering_walk(${lib} "${path};${target}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZOK_LAYERING_DONE ${target})
endfunction()

# Every layered library whose headers the target may include: those it
# links, and what they link for their users, and so on down.
function(zok_layered_closure target out)
  set(todo ${target})
  set(seen "")
  while(todo)
    list(POP_FRONT todo t)
    if(t STREQUAL target)
      zok_layered_links(${t} links)
    else()
      zok_layered_links(${t} links PUBLIC_ONLY)
    endif()
    foreach(lib IN LISTS links)
      if(NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# zok_layering_check(): at the end of the configure step, stops it on a
# circle of libraries, and gives every layered library a build-time check
# (cmake/zok_include_check.cmake) that its files include only headers of its
# own and of the libraries it links, and that its public headers include no
# header that is private to it.
function(zok_layering_check)
  get_property(layered GLOBAL PROPERTY ZOK_LAYERED_TARGETS)
  foreach(target IN LISTS layered)
    zok_layering_walk(${target} "")
  endforeach()
  foreach(target IN LISTS layered)
    get_target_property(type ${target} TYPE)
    get_property(file_dirs TARGET ${target} PROPERTY ZOK_FILE_DIRS)
    list(REMOVE_DUPLICATES file_dirs)
    if(type STREQUAL "INTERFACE_LIBRARY" OR NOT file_dirs)
      continue()
    endif()
    zok_layered_closure(${target} deps)
    set(rules "TARGET ${target} -\n")
    set(files "")
    foreach(kind PUBLIC INTERNAL PRIVATE)
      get_property(dirs TARGET ${target} PROPERTY ZOK_${kind}_INCLUDE)
      foreach(dir IN LISTS dirs)
        string(APPEND rules "${kind} ${target} ${dir}\n")
      endforeach()
    endforeach()
    foreach(dep IN LISTS deps)
      foreach(kind PUBLIC INTERNAL)
        get_property(dirs TARGET ${dep} PROPERTY ZOK_${kind}_INCLUDE)
        foreach(dir IN LISTS dirs)
          string(APPEND rules "LINKED ${dep} ${dir}\n")
        endforeach()
      endforeach()
    endforeach()
    foreach(other IN LISTS layered)
      if(other STREQUAL target OR other IN_LIST deps)
        continue()
      endif()
      get_property(dirs TARGET ${other} PROPERTY ZOK_FILE_DIRS)
      foreach(dir IN LISTS dirs)
        string(APPEND rules "OTHER ${other} ${dir}\n")
      endforeach()
    endforeach()
    foreach(dir IN LISTS file_dirs)
      file(GLOB found ${dir}/*.cpp ${dir}/*.h)
      foreach(f IN LISTS found)
        if(NOT f MATCHES "_(test|roottest|bench|fuzz)\\.cpp$")
          string(APPEND rules "FILE ${f}\n")
          list(APPEND files ${f})
        endif()
      endforeach()
    endforeach()
    get_target_property(bin ${target} BINARY_DIR)
    set(list ${bin}/${target}_layering.txt)
    set(stamp ${bin}/${target}_layering.stamp)
    file(CONFIGURE OUTPUT ${list} CONTENT "${rules}")
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DRULES=${list} -DSTAMP=${stamp} -P ${ZOK_CMAKE_DIR}/zok_include_check.cmake
      DEPENDS ${files} ${list} ${ZOK_CMAKE_DIR}/zok_include_check.cmake
      COMMENT "Checking that ${target} includes only its own headers and those of what it links"
      VERBATIM)
    add_custom_target(${target}_layering_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layering_check)
  endforeach()
endfunction()

# zok_portable_check(<target> <dir>...): <target> is built only after the
# sources and headers of the folders (tests, benchmarks and fuzz targets aside)
# pass cmake/zok_portable_check.cmake.
function(zok_portable_check target)
  set(files "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    foreach(f IN LISTS found)
      if(NOT f MATCHES "_(test|roottest|bench|fuzz)\\.cpp$")
        list(APPEND files ${f})
      endif()
    endforeach()
  endforeach()
  if(NOT files)
    return()
  endif()
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_portable_files.txt)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_portable.stamp)
  list(JOIN files "\n" text)
  file(CONFIGURE OUTPUT ${list} CONTENT "${text}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAMP=${stamp} -P ${ZOK_CMAKE_DIR}/zok_portable_check.cmake
    DEPENDS ${files} ${list} ${ZOK_CMAKE_DIR}/zok_portable_check.cmake
    COMMENT "Checking that the portable sources of ${target} include no system header"
    VERBATIM)
  add_custom_target(${target}_portable_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_portable_check)
endfunction()

# zok_fuzz_targets(DIRS <dir>... LINK <lib>...)
# In a ZOK_FUZZ build, one libFuzzer executable per *_fuzz.cpp file of DIRS,
# named after the file and gathered under the target zok_fuzz.
function(zok_fuzz_targets)
  cmake_parse_arguments(Z "" "" "DIRS;LINK" ${ARGN})
  if(NOT ZOK_FUZZ)
    return()
  endif()
  foreach(dir IN LISTS Z_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
    foreach(f IN LISTS found)
      get_filename_component(target ${f} NAME_WE)
      add_executable(${target} ${f})
      target_link_libraries(${target} PRIVATE ${Z_LINK})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
      add_dependencies(zok_fuzz ${target})
    endforeach()
  endforeach()
endfunction()

# ZOK_FULL_TEST_DEBUG_INFO: in a RelWithDebInfo build the sources of the
# test, root-test and benchmark executables and of the test-support
# libraries carry line tables only (-g1: functions and lines, what a
# backtrace or a sanitizer report shows), while the libraries they test keep
# full debug information. Full debug information of the test code was about
# a quarter of its compile time, and the test code is most of what is
# compiled. ON gives the test code full debug information too, for stepping
# through a test in a debugger.
option(ZOK_FULL_TEST_DEBUG_INFO "Full debug information (-g) in the test code too" OFF)

# zok_test_debug_info(<target>...): the test code's debug information, for
# those of the targets that exist.
function(zok_test_debug_info)
  if(ZOK_FULL_TEST_DEBUG_INFO)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    endif()
  endforeach()
endfunction()

# ZOK_TESTS_PER_SUITE: ctest runs each GoogleTest test suite in one process
# (a ctest test named after the suite) instead of each test in one; on by
# default in sanitizer builds, where the runtime's start in each process
# (shadow memory, interceptors) costs about half a processor-second, more
# than most tests themselves.
if(ZOK_SANITIZE STREQUAL "")
  set(zok_per_suite_default OFF)
else()
  set(zok_per_suite_default ON)
endif()
option(ZOK_TESTS_PER_SUITE "ctest runs each test suite in one process" ${zok_per_suite_default})

# zok_discover_tests(<target> <label> <seconds per test> <run serial>):
# ctest learns the target's tests once it is built, each test (or each suite
# with ZOK_TESTS_PER_SUITE) labelled <label>, with that time limit.
function(zok_discover_tests target label timeout serial)
  if(NOT ZOK_TESTS_PER_SUITE)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT ${timeout}
                         RUN_SERIAL ${serial})
    return()
  endif()
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DCTESTFILE=${tests_file}
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DLABEL=${label} -DTIMEOUT=${timeout} -DSERIAL=${serial}
            -P ${ZOK_CMAKE_DIR}/zok_gtest_suites.cmake
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# ZOK_UNITY_TESTS: the sources of each test executable compile in batches
# of ZOK_UNITY_BATCH (a unity build: one compiler run per batch). A test
# source is mostly GoogleTest's, GoogleMock's and the tested library's
# headers, parsed again for each source; in batches they are parsed once for
# several. The libraries themselves compile one source at a time. A test
# source's file-local names (its anonymous namespace, its fixtures) must
# therefore differ from those of the other test sources of its executable;
# OFF compiles each alone, to find which source a failure comes from.
option(ZOK_UNITY_TESTS "Compile each test executable's sources in batches" ON)
set(ZOK_UNITY_BATCH 8 CACHE STRING "Test sources per batch of a unity test build")

# zok_test_batches(<target>...): the unity build of those targets that exist.
function(zok_test_batches)
  if(NOT ZOK_UNITY_TESTS)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                            UNITY_BUILD_BATCH_SIZE ${ZOK_UNITY_BATCH})
      # A fixture in a source's anonymous namespace is that source's own, as
      # it is without batches: g++ takes a source included into a batch for a
      # header and would warn of it.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
  endforeach()
endfunction()

# zok_tests(<name> DIRS <dir>... LINK <lib>...)
# Builds <name> from the *_test.cpp files, <name>_root from the *_roottest.cpp
# files and <name>_bench from the *_bench.cpp files of DIRS, and the fuzz
# targets of DIRS (zok_fuzz_targets); <name>_all builds <name> and <name>_root.
function(zok_tests name)
  cmake_parse_arguments(Z "" "" "DIRS;LINK" ${ARGN})
  zok_require_dirs(${name} ${Z_DIRS})
  set(tests "")
  set(roottests "")
  set(benches "")
  foreach(dir IN LISTS Z_DIRS)
    file(GLOB t CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    file(GLOB r CONFIGURE_DEPENDS ${dir}/*_roottest.cpp)
    file(GLOB b CONFIGURE_DEPENDS ${dir}/*_bench.cpp)
    list(APPEND tests ${t})
    list(APPEND roottests ${r})
    list(APPEND benches ${b})
  endforeach()
  # Every test of the module (unit and root) carries the name of its test
  # executable as a label too: ctest -L '^zokbase_tests$' runs the base
  # library's tests, whatever else the build folder holds.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${name})
  if(tests)
    add_executable(${name} ${tests})
    target_link_libraries(${name} PRIVATE ${Z_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    zok_discover_tests(${name} unit 300 FALSE)
  endif()
  if(roottests)
    add_executable(${name}_root ${roottests})
    target_link_libraries(${name}_root PRIVATE ${Z_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    zok_discover_tests(${name}_root root 600 TRUE)
  endif()
  # <name>_all: the module's test executables that ctest runs, so that a
  # build of some modules' tests alone (the ThreadSanitizer stage of
  # scripts/test.sh) names the modules and not their executables.
  add_custom_target(${name}_all)
  foreach(t ${name} ${name}_root)
    if(TARGET ${t})
      add_dependencies(${name}_all ${t})
    endif()
  endforeach()
  if(benches AND TARGET benchmark::benchmark)
    add_executable(${name}_bench ${benches})
    target_link_libraries(${name}_bench PRIVATE ${Z_LINK} benchmark::benchmark benchmark::benchmark_main)
  endif()
  zok_test_debug_info(${name} ${name}_root ${name}_bench)
  zok_test_batches(${name} ${name}_root ${name}_bench)
  zok_fuzz_targets(DIRS ${Z_DIRS} LINK ${Z_LINK})
endfunction()

# zok_test_support(<name> DIR <dir> [EXCLUDE <file>...] [LINK <lib>...])
# The module's test doubles and helpers: a static library of the *_fake.cpp
# and *_test_support.cpp files of DIR (the module's testing/ folder) but the
# EXCLUDE ones (built by targets of their own, such as a fake shared library),
# an INTERFACE library while it has only headers. DIR is on the include path
# of whatever links it; only test targets (zok_tests LINK) do.
function(zok_test_support name)
  cmake_parse_arguments(Z "" "DIR" "EXCLUDE;LINK" ${ARGN})
  zok_require_dirs(${name} ${Z_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${Z_DIR}/*_fake.cpp ${Z_DIR}/*_test_support.cpp)
  foreach(f IN LISTS Z_EXCLUDE)
    list(REMOVE_ITEM srcs ${Z_DIR}/${f})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${Z_DIR})
    target_link_libraries(${name} PUBLIC ${Z_LINK})
    zok_test_debug_info(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${Z_DIR})
    target_link_libraries(${name} INTERFACE ${Z_LINK})
  endif()
endfunction()

# zok_build_info(): a generated header with the build's commit and time
# (the time of the first configure of that commit in this build folder).
function(zok_build_info)
  execute_process(COMMAND git rev-parse --short=12 HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR commit STREQUAL "")
    set(commit "unknown")
  endif()
  execute_process(COMMAND git rev-parse HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE commit_full OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE rc_full)
  if(NOT rc_full EQUAL 0 OR commit_full STREQUAL "")
    set(commit_full "unknown")
  endif()
  set(ZOK_BUILD_COMMIT_FULL ${commit_full})
  string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
  string(TIMESTAMP build_time_utc "%Y-%m-%dT%H:%M:%SZ" UTC)
  # A configure of the same commit keeps the header as it is (its time
  # included): rewritten, it would relink everything that shows it.
  set(header ${CMAKE_BINARY_DIR}/generated/zok_build_info.h)
  if(EXISTS ${header})
    file(STRINGS ${header} old_commit REGEX "^#define ZOK_BUILD_COMMIT_FULL ")
    if(old_commit STREQUAL "#define ZOK_BUILD_COMMIT_FULL \"${commit_full}\"")
      file(STRINGS ${header} old_time REGEX "^#define ZOK_BUILD_TIME \"")
      file(STRINGS ${header} old_time_utc REGEX "^#define ZOK_BUILD_TIME_UTC \"")
      string(REGEX REPLACE "^#define ZOK_BUILD_TIME \"(.*)\"$" "\\1" old_time "${old_time}")
      string(REGEX REPLACE "^#define ZOK_BUILD_TIME_UTC \"(.*)\"$" "\\1" old_time_utc "${old_time_utc}")
      if(old_time AND old_time_utc)
        set(build_time "${old_time}")
        set(build_time_utc "${old_time_utc}")
      endif()
    endif()
  endif()
  set(ZOK_BUILD_TIME_UTC ${build_time_utc})
  set(ZOK_BUILD_COMMIT ${commit})
  set(ZOK_BUILD_TIME ${build_time})
  set(ZOK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
  set(ZOK_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  set(ZOK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zok_build_info.h.in ${header} @ONLY)
endfunction()
