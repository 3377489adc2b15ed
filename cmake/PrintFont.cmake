# The Chinese font the program brings for print and PDF: Droid Sans Fallback (Apache License 2.0), a TrueType
# font. The page engine embeds a TrueType font as a compact subset with its text; the CFF outlines of the usual
# system fonts it writes glyph by glyph, which makes a 100-page PDF twice as slow. Taken from the Debian package
# fonts-droid-fallback: the installed file when there is one, otherwise the package fetched with apt-get (not
# installed) into the cache. Without it printing uses the system's Chinese fonts.
set(_font_name "DroidSansFallbackFull.ttf")
set(_font_sha256 "acb6440a713d880a13a21b468ba7cd43f5a2b2934972e51be791c880730777b8")
set(_font_cached "${EXAMORA_CACHE_DIR}/${_font_name}")
set(EXAMORA_PRINT_FONT "")

foreach(_candidate "/usr/share/fonts/truetype/droid/${_font_name}" "${_font_cached}")
  if(NOT EXAMORA_PRINT_FONT AND EXISTS "${_candidate}")
    file(SHA256 "${_candidate}" _sum)
    if(_sum STREQUAL _font_sha256)
      set(EXAMORA_PRINT_FONT "${_candidate}")
    endif()
  endif()
endforeach()

find_program(_apt_get apt-get)
find_program(_dpkg_deb dpkg-deb)
if(NOT EXAMORA_PRINT_FONT AND _apt_get AND _dpkg_deb)
  set(_work "${EXAMORA_CACHE_DIR}/fonts-droid-fallback")
  file(REMOVE_RECURSE "${_work}")
  file(MAKE_DIRECTORY "${_work}")
  execute_process(COMMAND "${_apt_get}" download -q fonts-droid-fallback WORKING_DIRECTORY "${_work}"
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  file(GLOB _deb "${_work}/fonts-droid-fallback*.deb")
  if(_rc EQUAL 0 AND _deb)
    list(GET _deb 0 _deb)
    execute_process(COMMAND "${_dpkg_deb}" -x "${_deb}" "${_work}/x" RESULT_VARIABLE _rc)
    set(_extracted "${_work}/x/usr/share/fonts/truetype/droid/${_font_name}")
    if(_rc EQUAL 0 AND EXISTS "${_extracted}")
      file(SHA256 "${_extracted}" _sum)
      if(_sum STREQUAL _font_sha256)
        file(COPY_FILE "${_extracted}" "${_font_cached}")
        set(EXAMORA_PRINT_FONT "${_font_cached}")
      endif()
    endif()
  endif()
  file(REMOVE_RECURSE "${_work}")
endif()

if(EXAMORA_PRINT_FONT)
  message(STATUS "Print font: ${EXAMORA_PRINT_FONT}")
else()
  message(WARNING "${_font_name} not found (Debian: fonts-droid-fallback): print and PDF use the system's fonts")
endif()
