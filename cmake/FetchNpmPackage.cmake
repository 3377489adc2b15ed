# Fetches an npm package's tarball with `npm pack`, checks it against a pinned SHA-512, keeps it in the cache
# directory (so later runs work offline) and unpacks it into DEST/package.
# Run as a script: cmake -DPACKAGE=name -DVERSION=x.y.z -DSHA512=<hex> -DCACHE_DIR=dir -DDEST=dir
#                        [-DNPM=/path/to/npm] -P FetchNpmPackage.cmake
foreach(_var PACKAGE VERSION SHA512 CACHE_DIR DEST)
  if(NOT DEFINED ${_var} OR "${${_var}}" STREQUAL "")
    message(FATAL_ERROR "FetchNpmPackage: ${_var} is not set")
  endif()
endforeach()

set(_tgz "${CACHE_DIR}/${PACKAGE}-${VERSION}.tgz")
set(_stamp "${DEST}/.stamp-${PACKAGE}-${VERSION}-${SHA512}")

function(_npm_verify path out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS "${path}")
    file(SHA512 "${path}" _hash)
    if(_hash STREQUAL SHA512)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

_npm_verify("${_tgz}" _ok)
if(NOT _ok)
  if(NOT NPM)
    find_program(NPM npm)
  endif()
  if(NOT NPM)
    message(FATAL_ERROR "${PACKAGE}@${VERSION} is not in the cache (${_tgz}) and npm is not installed to fetch it")
  endif()
  file(MAKE_DIRECTORY "${CACHE_DIR}")
  file(REMOVE "${_tgz}")
  message(STATUS "Fetching ${PACKAGE}@${VERSION} with npm pack into ${CACHE_DIR}")
  execute_process(
    COMMAND "${NPM}" pack "${PACKAGE}@${VERSION}" --silent --pack-destination "${CACHE_DIR}"
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 240)
  if(NOT _rc EQUAL 0)
    file(REMOVE "${_tgz}")
    message(FATAL_ERROR "npm pack ${PACKAGE}@${VERSION} failed (is the npm registry reachable? "
                        "once fetched, the tarball is cached in ${CACHE_DIR}): ${_rc} ${_err}")
  endif()
  _npm_verify("${_tgz}" _ok)
  if(NOT _ok)
    file(REMOVE "${_tgz}")
    message(FATAL_ERROR "${PACKAGE}-${VERSION}.tgz does not match the pinned SHA-512; refusing to use it")
  endif()
endif()

if(NOT EXISTS "${_stamp}")
  file(REMOVE_RECURSE "${DEST}")
  file(MAKE_DIRECTORY "${DEST}")
  file(ARCHIVE_EXTRACT INPUT "${_tgz}" DESTINATION "${DEST}")
  file(TOUCH "${_stamp}")
endif()
message(STATUS "${PACKAGE}@${VERSION} ready in ${DEST}/package")
