# Assembles the application folder as a user gets it: the executable (built there), the sample bank built
# from its source by the bank tool, the question pictures, the program's pictures, log/ and predate.ini.
# The bank ships as data/Ql_Data.shipped.db3: the candidate's own bank (data/Ql_Data.db3, a copy made at the first
# start) is never a file an install writes, so installing the next release over this one keeps every record, and the
# program carries them into the new content at its next start.

file(GLOB EXAMORA_BANK_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bank/sample/*.txt")
file(GLOB EXAMORA_BANK_PICTURES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bank/pictures/*")

set(_bank "${EXAMORA_APP_DIR}/data/Ql_Data.shipped.db3")
add_custom_command(
  OUTPUT "${_bank}"
  COMMAND examora-bank build "${PROJECT_SOURCE_DIR}/bank/sample" "${_bank}"
  COMMAND examora-bank check "${_bank}"
  DEPENDS examora-bank ${EXAMORA_BANK_SOURCES}
  COMMENT "Building the sample question bank"
  VERBATIM)

set(_outputs "${_bank}" "${EXAMORA_APP_DIR}/predate.ini")
add_custom_command(
  OUTPUT "${EXAMORA_APP_DIR}/predate.ini"
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/dist/predate.ini" "${EXAMORA_APP_DIR}/predate.ini"
  DEPENDS "${PROJECT_SOURCE_DIR}/dist/predate.ini"
  VERBATIM)

# Qt's own Chinese texts (file dialogs, standard buttons), loaded from translations/ beside the executable so that
# the folder works the same wherever it is copied. qtbase is loaded directly: the qt_zh_CN meta catalogue would
# also pull in modules the program does not use.
if(DEFINED QT6_INSTALL_PREFIX AND DEFINED QT6_INSTALL_TRANSLATIONS)
  set(_qt_translations "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}")
elseif(TARGET Qt6::qmake)
  get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
  execute_process(COMMAND "${_qmake}" -query QT_INSTALL_TRANSLATIONS OUTPUT_VARIABLE _qt_translations
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(_qm "${_qt_translations}/qtbase_zh_CN.qm")
if(EXISTS "${_qm}")
  add_custom_command(
    OUTPUT "${EXAMORA_APP_DIR}/translations/qtbase_zh_CN.qm"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${EXAMORA_APP_DIR}/translations"
    COMMAND ${CMAKE_COMMAND} -E copy "${_qm}" "${EXAMORA_APP_DIR}/translations/qtbase_zh_CN.qm"
    DEPENDS "${_qm}"
    VERBATIM)
  list(APPEND _outputs "${EXAMORA_APP_DIR}/translations/qtbase_zh_CN.qm")
else()
  message(WARNING "${_qm} not found (Debian: qt6-translations-l10n): Qt's own texts will be English")
endif()

# The font print and PDF bring along (cmake/PrintFont.cmake).
if(EXAMORA_PRINT_FONT)
  add_custom_command(
    OUTPUT "${EXAMORA_APP_DIR}/fonts/${_font_name}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${EXAMORA_APP_DIR}/fonts"
    COMMAND ${CMAKE_COMMAND} -E copy "${EXAMORA_PRINT_FONT}" "${EXAMORA_APP_DIR}/fonts/${_font_name}"
    DEPENDS "${EXAMORA_PRINT_FONT}"
    VERBATIM)
  list(APPEND _outputs "${EXAMORA_APP_DIR}/fonts/${_font_name}")
endif()

set(_pictures_stamp "${CMAKE_BINARY_DIR}/pictures.stamp")
add_custom_command(
  OUTPUT "${_pictures_stamp}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${EXAMORA_APP_DIR}/pictures"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/bank/pictures" "${EXAMORA_APP_DIR}/pictures"
  COMMAND ${CMAKE_COMMAND} -E touch "${_pictures_stamp}"
  DEPENDS ${EXAMORA_BANK_PICTURES}
  VERBATIM)
list(APPEND _outputs "${_pictures_stamp}")

if(TARGET examora-picgen)
  set(_picgen_stamp "${CMAKE_BINARY_DIR}/picgen.stamp")
  add_custom_command(
    OUTPUT "${_picgen_stamp}"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:examora-picgen> "${EXAMORA_APP_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${_picgen_stamp}"
    DEPENDS examora-picgen
    COMMENT "Drawing the program's pictures"
    VERBATIM)
  list(APPEND _outputs "${_picgen_stamp}")
endif()

add_custom_target(app_folder ALL DEPENDS ${_outputs})
add_dependencies(app_folder examora)

# `cmake --install build --prefix P` lays the application folder out at P/examora, with a desktop entry and an
# icon for Linux desktops. Where its user may write P/examora (~/.local, a folder of their own) the program keeps
# its bank and log there; under a prefix only root may write (/usr/local, /opt) each user gets a copy of the bank
# in their own data folder on the first start. Either way every file is readable by everyone.
include(GNUInstallDirs)
set(EXAMORA_INSTALL_APPDIR "examora" CACHE STRING "The application folder below the install prefix")
install(DIRECTORY "${EXAMORA_APP_DIR}/" DESTINATION "${EXAMORA_INSTALL_APPDIR}" USE_SOURCE_PERMISSIONS
        PATTERN "log/*" EXCLUDE PATTERN "tmp.ini" EXCLUDE PATTERN "*.state" EXCLUDE PATTERN "*.part" EXCLUDE
        PATTERN "*-journal" EXCLUDE PATTERN "Ql_Data.db3" EXCLUDE PATTERN "Ql_Data.previous.db3" EXCLUDE
        PATTERN "Ql_Data.shipped.ini" EXCLUDE PATTERN "*.before-restore" EXCLUDE
        PATTERN "*.db3" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(UNIX AND NOT APPLE)
  install(CODE "
    set(_app \"\${CMAKE_INSTALL_PREFIX}/${EXAMORA_INSTALL_APPDIR}\")
    file(READ \"${PROJECT_SOURCE_DIR}/dist/examora.desktop.in\" _entry)
    string(REPLACE \"@APP_DIR@\" \"\${_app}\" _entry \"\${_entry}\")
    file(WRITE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/examora.desktop\" \"\${_entry}\")
    message(STATUS \"Installing: \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/examora.desktop\")
  ")
  install(FILES "${EXAMORA_APP_DIR}/Images/examora.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps")
endif()
