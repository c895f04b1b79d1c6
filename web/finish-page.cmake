# The last step of the page's build, run with cmake -P:
#   -DPAGE_DIR=... -DFILES=a,b,... -DVERSION=... -DTEMPLATE=... -DOUTPUT=...
# Removes every file of PAGE_DIR that is not one of FILES or OUTPUT (left by
# an earlier build: the folder is what is served and zipped), then writes
# the service worker OUTPUT from TEMPLATE with the version and the files it
# caches. The version is VERSION and the first 16 hexadecimal digits of a
# SHA-256 over each file's name and SHA-256, in the order of FILES.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" files "${FILES}")
get_filename_component(worker "${OUTPUT}" NAME)

file(GLOB present RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
foreach(name IN LISTS present)
  if(NOT name IN_LIST files AND NOT name STREQUAL worker)
    file(REMOVE_RECURSE "${PAGE_DIR}/${name}")
  endif()
endforeach()

set(summary "")
set(names "")
foreach(name IN LISTS files)
  file(SHA256 "${PAGE_DIR}/${name}" hash)
  string(APPEND summary "${name} ${hash}\n")
  list(APPEND names "\"${name}\"")
endforeach()
string(SHA256 digest "${summary}")
string(SUBSTRING "${digest}" 0 16 digest)
list(JOIN names ", " names)

file(READ "${TEMPLATE}" text)
string(REPLACE "@RELEASE@" "{ version: '${VERSION}-${digest}', files: [${names}] }" text "${text}")
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
