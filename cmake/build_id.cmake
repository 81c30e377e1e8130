# Writes the header that names the build a journal was written by: "src-" and 16 hexadecimal
# digits of the SHA-256 of every source file the program and its generated files are made
# from (each file's path and contents), so that a tree rebuilt after any change gets a new
# id, with or without git. Run at every build:
#   cmake -DSOURCE_DIR=<top of the tree> -DHEADER=<header to write> -P build_id.cmake
# The header is rewritten only when the id changes, so that an unchanged tree rebuilds nothing.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/* ${SOURCE_DIR}/machine/* ${SOURCE_DIR}/content/* ${SOURCE_DIR}/cmake/*)
list(APPEND files CMakeLists.txt)
list(SORT files)
set(manifest "")
foreach(file IN LISTS files)
  file(SHA256 ${SOURCE_DIR}/${file} hash)
  string(APPEND manifest "${hash} ${file}\n")
endforeach()
string(SHA256 id "${manifest}")
string(SUBSTRING ${id} 0 16 id)
set(text "// Written at build time by cmake/build_id.cmake: the hash of the sources built.
#pragma once

namespace machine {
constexpr const char* build_id = \"src-${id}\";
}  // namespace machine
")
if(EXISTS ${HEADER})
  file(READ ${HEADER} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${HEADER} "${text}")
