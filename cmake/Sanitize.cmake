# QX_SANITIZE=ON builds everything with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer (clang), and adds the libFuzzer targets (tests/fuzz).
#
# Included twice: before project(), where it picks clang when no compiler was
# named, and after it, where it sets the flags.
option(QX_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer, leak detection and the fuzz targets (clang)" OFF)

if(NOT QX_SANITIZE)
  return()
endif()

if(NOT DEFINED PROJECT_NAME)
  # Before project(): only the compiler's choice is made here.
  if(NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
    find_program(QX_CLANGXX NAMES clang++ clang++-14 REQUIRED)
    set(CMAKE_CXX_COMPILER "${QX_CLANGXX}" CACHE FILEPATH "C++ compiler" FORCE)
  endif()
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QX_SANITIZE needs clang (libFuzzer and float-cast-overflow): "
                      "configure a new build directory with -DCMAKE_CXX_COMPILER=clang++")
endif()

# float-cast-overflow is part of `undefined` in clang; it is named so that it
# stays on whatever the group holds. -fno-sanitize-recover makes every
# report end the process with a failure, so a test cannot pass over one.
# fuzzer-no-link gives every object the coverage that the fuzz targets
# steer by; the tests run with it too, so the plug-in is built once.
set(QX_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
add_compile_options(${QX_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
add_link_options(${QX_SANITIZE_FLAGS})

# The sanitizers' settings are built into every program of this build, so
# that a program run by hand reports as the tests do; the fuzz targets (the
# target property QX_FUZZ_TARGET) take them with the leak suppressions of
# sanitize/lsan.supp. The settings' own file is left uninstrumented: the
# runtimes read it while they start.
set(QX_SANITIZER_OPTIONS_SOURCE ${CMAKE_SOURCE_DIR}/sanitize/options.cpp)
set_source_files_properties(${QX_SANITIZER_OPTIONS_SOURCE} PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
add_library(qx_sanitizer_options OBJECT ${QX_SANITIZER_OPTIONS_SOURCE})
add_library(qx_fuzz_options OBJECT ${QX_SANITIZER_OPTIONS_SOURCE})
target_compile_definitions(qx_fuzz_options PRIVATE
  QX_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/sanitize/lsan.supp")
link_libraries("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:QX_FUZZ_TARGET>>>>:qx_sanitizer_options>")
