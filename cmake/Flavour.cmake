# The host generation a build targets, shared by the Linux and the Windows
# builds: QX_FLAVOUR picks it, QX_BUILD (1 = CS6 ... 6 = CC 2015) and the
# deliverable's name QX_PLUGIN_NAME follow from it.
set(QX_FLAVOUR "CC2015" CACHE STRING "Host generation: CS6, CC17.0, CC17.1, CC2014, CC2014.1 or CC2015")
set(QX_FLAVOURS CS6 CC17.0 CC17.1 CC2014 CC2014.1 CC2015)
list(FIND QX_FLAVOURS "${QX_FLAVOUR}" QX_FLAVOUR_INDEX)
if(QX_FLAVOUR_INDEX LESS 0)
  message(FATAL_ERROR "QX_FLAVOUR must be one of ${QX_FLAVOURS}, not '${QX_FLAVOUR}'")
endif()
math(EXPR QX_BUILD "${QX_FLAVOUR_INDEX} + 1")
set(QX_PLUGIN_NAME "Quiltrix_${QX_FLAVOUR}_x64")
