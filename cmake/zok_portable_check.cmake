# cmake -DLIST=<file> -DSTAMP=<file> -P zok_portable_check.cmake
# Fails, naming each file and header, when a portable source includes a header
# in angle brackets that is neither the C or C++ standard library's nor that of
# a portable library the tree uses. POSIX and Linux headers belong to the OS
# folders (linux/) alone. Touches STAMP when all is well.
cmake_minimum_required(VERSION 3.25)

set(standard
  # C++20
  algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts
  condition_variable coroutine deque exception execution filesystem format forward_list
  fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator
  latch limits list locale map memory memory_resource mutex new numbers numeric optional
  ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  # C
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
  signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h
  wctype.h)
set(portable_libraries "^(nlohmann|mbedtls)/")

file(STRINGS ${LIST} files)
set(bad "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*$" "\\1" header "${line}")
    if(NOT header IN_LIST standard AND NOT header MATCHES "${portable_libraries}")
      string(APPEND bad "\n  ${file}: <${header}>")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "portable sources include system headers; "
                      "that code belongs in the module's linux/ folder (OS_DIRS):${bad}")
endif()
file(TOUCH ${STAMP})
