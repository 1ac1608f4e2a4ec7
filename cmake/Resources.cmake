# The plug-in's resources off Windows: the files named in a resource list are
# embedded into a generated source that defines the table QxResources and its
# count QxResourceCount (sdk/QxResources.h).
#
# qx_resource_table(target listfile) makes a static library `target` from the
# generated source, for tests, and records the source in the target property
# QX_RESOURCE_SOURCE so that the plug-in's shared library compiles the same
# file. Only the entries whose flavour list names QX_FLAVOUR (or that have
# none) are embedded.

set(QX_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)

# Reads a resource list into parallel lists: types, names, ids, files (full
# paths). Shared by the configure step and the generation script.
function(qx_read_resource_list listfile flavour out_types out_names out_ids out_files)
  get_filename_component(dir "${listfile}" DIRECTORY)
  file(STRINGS "${listfile}" lines)
  set(types "")
  set(names "")
  set(ids "")
  set(files "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields n)
    if(n LESS 4 OR n GREATER 5)
      message(FATAL_ERROR "${listfile}: expected 'type name id file [flavours]', got '${line}'")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 name)
    list(GET fields 2 id)
    list(GET fields 3 file)
    if(n EQUAL 5)
      list(GET fields 4 only)
      string(REPLACE "," ";" only "${only}")
      if(NOT flavour IN_LIST only)
        continue()
      endif()
    endif()
    list(APPEND types "${type}")
    list(APPEND names "${name}")
    list(APPEND ids "${id}")
    list(APPEND files "${dir}/${file}")
  endforeach()
  set(${out_types} "${types}" PARENT_SCOPE)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_ids} "${ids}" PARENT_SCOPE)
  set(${out_files} "${files}" PARENT_SCOPE)
endfunction()

function(qx_resource_table target listfile)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${listfile}")
  qx_read_resource_list("${listfile}" "${QX_FLAVOUR}" types names ids files)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DQX_LIST=${listfile} -DQX_OUT=${out} -DQX_FLAVOUR=${QX_FLAVOUR}
            -DQX_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${QX_RESOURCE_SCRIPT}
    DEPENDS "${listfile}" ${files} ${QX_RESOURCE_SCRIPT}
            ${CMAKE_SOURCE_DIR}/resources/PiPL.cmake ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding the plug-in's resources (${QX_FLAVOUR})"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES QX_RESOURCE_SOURCE "${out}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
