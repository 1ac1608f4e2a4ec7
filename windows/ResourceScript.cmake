# Script: writes the resource script (.rc) of one Windows build from the
# resource list, for windres. Arguments (-D): QX_LIST, the resource list;
# QX_OUT, the .rc to write; QX_FLAVOUR; QX_SOURCE_DIR; QX_GENERATED_DIR, where
# the drawn pictures ("@" files of the list) are.
#
# A resource with a non-zero id is known by that number, the others by their
# name. Files are referenced by path; the property list is compiled by
# resources/PiPL.cmake and written inline as 32-bit little-endian words, the
# same bytes the other platforms embed. windres stores names and types in
# upper case, as Windows' own resource compiler does; Windows looks them up
# without regard to case.
cmake_minimum_required(VERSION 3.20)

include(${QX_SOURCE_DIR}/cmake/Resources.cmake)
include(${QX_SOURCE_DIR}/resources/PiPL.cmake)

qx_read_resource_list("${QX_LIST}" "${QX_FLAVOUR}" types names ids files)

# Names and types are written as bare words: windres joins a quoted name to
# the quoted file name on the line before it. Words that the resource
# compiler reads as its own keywords or standard types are refused.
set(keywords BEGIN END LANGUAGE VERSION CHARACTERISTICS DISCARDABLE MOVEABLE FIXED PURE
    IMPURE PRELOAD LOADONCALL ACCELERATORS BITMAP CURSOR DIALOG DIALOGEX DLGINCLUDE FONT
    FONTDIR HTML ICON MANIFEST MENU MENUEX MESSAGETABLE PLUGPLAY RCDATA STRINGTABLE TOOLBAR
    VERSIONINFO VXD ANICURSOR ANIICON)
function(qx_rc_word word what out)
  string(TOUPPER "${word}" upper)
  if(NOT word MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR upper IN_LIST keywords)
    message(FATAL_ERROR "${QX_LIST}: ${what} '${word}' cannot be written in a resource script")
  endif()
  set(${out} "${word}" PARENT_SCOPE)
endfunction()

set(body "")
foreach(type name id file IN ZIP_LISTS types names ids files)
  qx_rc_word("${type}" type type)
  if(id EQUAL 0)
    qx_rc_word("${name}" name key)
  else()
    set(key "${id}")
  endif()
  if(type STREQUAL "PiPL")
    qx_pipl_hex("${file}" hex)
    string(LENGTH "${hex}" n)
    math(EXPR rest "${n} % 8")
    if(NOT rest EQUAL 0)
      message(FATAL_ERROR "${file}: the property list is not a whole number of 32-bit words")
    endif()
    # Each group of four bytes (in file order) becomes one little-endian word.
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1L, " words "${hex}")
    string(REGEX REPLACE ", $" "" words "${words}")
    string(APPEND body "${key} ${type}\n{\n  ${words}\n}\n")
  else()
    if(file MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${QX_LIST}: path '${file}' cannot be written in a resource script")
    endif()
    string(APPEND body "${key} ${type} \"${file}\"\n")
  endif()
endforeach()

if(body STREQUAL "")
  message(FATAL_ERROR "${QX_LIST}: no resource for ${QX_FLAVOUR}")
endif()

set(text "// Generated from ${QX_LIST} for ${QX_FLAVOUR}; do not edit.
LANGUAGE 0, 0

${body}")

set(tmp "${QX_OUT}.tmp")
file(WRITE "${tmp}" "${text}")
file(COPY_FILE "${tmp}" "${QX_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
