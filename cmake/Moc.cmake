# The meta-object compiler without include paths.
#
# The compiler reads only the class declarations of the file it is given; following its
# includes adds nothing to what it writes here (the same output but for include lines that
# Qt's own headers ask it to add for their types), and parsing the whole include tree of each
# file took about a second per file, minutes of every build. A small wrapper drops the include
# paths before it calls the compiler; every target that runs it gets the wrapper.

get_target_property(zozuru_qt_moc Qt6::moc IMPORTED_LOCATION)
set(zozuru_moc_wrapper "${CMAKE_BINARY_DIR}/moc-without-includes")
file(CONFIGURE OUTPUT "${zozuru_moc_wrapper}.in" CONTENT [=[#!/bin/sh
# Calls moc with the arguments given, less the include paths.
for argument do
  shift
  case "$argument" in
    -I*) ;;
    *) set -- "$@" "$argument" ;;
  esac
done
exec "@zozuru_qt_moc@" "$@"
]=] @ONLY)
file(COPY_FILE "${zozuru_moc_wrapper}.in" "${zozuru_moc_wrapper}" ONLY_IF_DIFFERENT)
file(CHMOD "${zozuru_moc_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# zozuru_moc_without_includes(DIR): gives the wrapper to every target of DIR and its
# subdirectories that runs the meta-object compiler.
function(zozuru_moc_without_includes dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${zozuru_moc_wrapper}")
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zozuru_moc_without_includes("${subdirectory}")
  endforeach()
endfunction()
