# Script: writes the resource table source. Arguments (-D): QX_LIST, the
# resource list; QX_OUT, the source to write; QX_FLAVOUR; QX_SOURCE_DIR;
# QX_GENERATED_DIR, where the drawn pictures ("@" files) are.
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
include(${QX_SOURCE_DIR}/resources/PiPL.cmake)

qx_read_resource_list("${QX_LIST}" "${QX_FLAVOUR}" types names ids files)

set(blocks "")
set(entries "")
set(index 0)
foreach(type name id file IN ZIP_LISTS types names ids files)
  if(type STREQUAL "PiPL")
    qx_pipl_hex("${file}" hex)
  else()
    file(READ "${file}" hex HEX)
  endif()
  string(LENGTH "${hex}" n)
  math(EXPR size "${n} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    # 16 bytes a line.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REPEAT "0x..," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    string(REGEX REPLACE ",[ \n]*$" "" bytes "${bytes}")
  endif()
  qx_fourcc_value("${type}" code)
  get_filename_component(shown "${file}" NAME)
  string(APPEND blocks "// ${type} \"${name}\" from ${shown}\n"
                       "const unsigned char kData${index}[] = {\n    ${bytes}};\n\n")
  string(APPEND entries "    {${code}, \"${name}\", ${id}, kData${index}, ${size}},  // ${type}\n")
  math(EXPR index "${index} + 1")
endforeach()

if(index EQUAL 0)
  message(FATAL_ERROR "${QX_LIST}: no resource for ${QX_FLAVOUR}")
endif()

set(text "// Generated from ${QX_LIST} for ${QX_FLAVOUR}; do not edit.
#include \"sdk/QxResources.h\"

namespace {

${blocks}}  // namespace

// Exported by their declarations in the header.
extern \"C\" {
const QxResourceEntry QxResources[] = {
${entries}};
const ai::uint32 QxResourceCount = ${index};
}
")

# Rewriting an unchanged table would rebuild everything that links it.
set(tmp "${QX_OUT}.tmp")
file(WRITE "${tmp}" "${text}")
file(COPY_FILE "${tmp}" "${QX_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
