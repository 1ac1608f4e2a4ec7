# The plug-in's resources off Windows: the files named in a resource list are
# embedded into a generated source that defines the table QxResources and its
# count QxResourceCount (sdk/QxResources.h).
#
# qx_resource_table(target listfile) makes a static library `target` from the
# generated source, for tests, and records the source in the target property
# QX_RESOURCE_SOURCE so that the plug-in's shared library compiles the same
# file. Only the entries whose flavour list names QX_FLAVOUR (or that have
# none) are embedded.
#
# Pictures are drawn at build time: an entry whose file is written "@name"
# names a file that resources/make_pictures.py (next to the list) draws into
# QX_GENERATED_DIR, by default <build directory>/resources. Reading a list in
# a project (not in a script) adds the rule that draws them, once per
# directory, so every consumer of the list gets the same pictures.

set(QX_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cmake)

# The rule that draws the pictures `names` (files of `gendir`) with the
# script in `dir`.
function(_qx_draw_pictures dir gendir names)
  get_property(done DIRECTORY PROPERTY QX_PICTURES_RULE)
  if(done)
    return()
  endif()
  set_property(DIRECTORY PROPERTY QX_PICTURES_RULE TRUE)
  find_program(QX_PYTHON3 NAMES python3 REQUIRED)
  list(REMOVE_DUPLICATES names)
  set(outputs "")
  foreach(n IN LISTS names)
    list(APPEND outputs "${gendir}/${n}")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${QX_PYTHON3} ${dir}/make_pictures.py ${gendir} ${names}
    DEPENDS ${dir}/make_pictures.py
    COMMENT "Drawing the plug-in's pictures"
    VERBATIM)
endfunction()

function(qx_read_resource_list listfile flavour out_types out_names out_ids out_files)
  get_filename_component(dir "${listfile}" DIRECTORY)
  if(DEFINED QX_GENERATED_DIR)
    set(gendir "${QX_GENERATED_DIR}")
  else()
    set(gendir "${CMAKE_BINARY_DIR}/resources")
  endif()
  file(STRINGS "${listfile}" lines)
  set(generated "")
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
    if(file MATCHES "^@(.+)$")
      list(APPEND files "${gendir}/${CMAKE_MATCH_1}")
      list(APPEND generated "${CMAKE_MATCH_1}")
    else()
      list(APPEND files "${dir}/${file}")
    endif()
  endforeach()
  if(generated AND NOT CMAKE_SCRIPT_MODE_FILE)
    _qx_draw_pictures("${dir}" "${gendir}" "${generated}")
  endif()
  set(${out_types} "${types}" PARENT_SCOPE)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_ids} "${ids}" PARENT_SCOPE)
  set(${out_files} "${files}" PARENT_SCOPE)
endfunction()

function(qx_resource_table target listfile)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${listfile}")
  set(QX_GENERATED_DIR "${CMAKE_BINARY_DIR}/resources")
  qx_read_resource_list("${listfile}" "${QX_FLAVOUR}" types names ids files)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DQX_LIST=${listfile} -DQX_OUT=${out} -DQX_FLAVOUR=${QX_FLAVOUR}
            -DQX_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DQX_GENERATED_DIR=${QX_GENERATED_DIR}
            -P ${QX_RESOURCE_SCRIPT}
    DEPENDS "${listfile}" ${files} ${QX_RESOURCE_SCRIPT}
            ${CMAKE_SOURCE_DIR}/resources/PiPL.cmake ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding the plug-in's resources (${QX_FLAVOUR})"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES QX_RESOURCE_SOURCE "${out}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
