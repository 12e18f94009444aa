# Helpers that declare the project's libraries and tests from the files in a folder.
#
# Compile time goes mostly to parsing the same Qt, standard and GoogleTest headers in every
# file, and to optimising test code that runs once. So: each library precompiles the system
# headers most of its files include, libraries and programs of many files compile in unity
# batches, and the test programs share one precompiled header and build at -O1.

# The sources whose file-local names clash with those of the sources beside them in a batch.
include(${CMAKE_CURRENT_LIST_DIR}/UnitySkips.cmake)

# How many sources one unity batch of a library or program joins.
set(ZOZURU_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (0: no unity builds)")

# The system headers nearly every file includes, by the Qt modules a target compiles against.
set(zozuru_pch_core
    <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QVariant>
    <QtCore/QVariantMap> <QtCore/QVariantList> <QtCore/QDateTime> <QtCore/QObject>
    <QtCore/QPointer> <QtCore/QUrl> <QtCore/QHash> <QtCore/QRectF> <QtCore/QSizeF>
    <QtCore/QPointF> <QtCore/QMarginsF>
    <algorithm> <functional> <map> <memory> <mutex> <optional> <set> <string> <vector>)
set(zozuru_pch_gui
    <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPainterPath>
    <QtGui/QTransform> <QtGui/QMatrix4x4>)
set(zozuru_pch_widgets <QtWidgets/QGraphicsObject>)

# zozuru_pch(TARGET [GUI] [WIDGETS] [TEST]): precompiled headers of the target's own, with the
# Qt GUI and Widgets headers when it compiles against them and GoogleTest's for a test.
function(zozuru_pch target)
  cmake_parse_arguments(ARG "GUI;WIDGETS;TEST" "" "" ${ARGN})
  set(headers ${zozuru_pch_core})
  if(ARG_GUI OR ARG_WIDGETS)
    list(APPEND headers ${zozuru_pch_gui})
  endif()
  if(ARG_WIDGETS)
    list(APPEND headers ${zozuru_pch_widgets})
  endif()
  if(ARG_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# zozuru_unity(TARGET): compiles the target's sources in unity batches. A source whose
# file-local names clash with another's is kept out by its SKIP_UNITY_BUILD_INCLUSION property.
function(zozuru_unity target)
  if(ZOZURU_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                               UNITY_BUILD_BATCH_SIZE ${ZOZURU_UNITY_BATCH})
    get_target_property(sources ${target} SOURCES)
    set(skipped)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE)
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      if(relative IN_LIST ZOZURU_UNITY_SKIPS)
        list(APPEND skipped "${path}")
      endif()
    endforeach()
    if(skipped)
      set_source_files_properties(${skipped} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
endfunction()

# zozuru_library(NAME DIR [GUI] [WIDGETS] [LIBS ...]): a static library of every .cpp in DIR.
function(zozuru_library name dir)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT sources MATCHES "\\.cpp")
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set(kinds)
  if(ARG_GUI)
    list(APPEND kinds GUI)
  endif()
  if(ARG_WIDGETS)
    list(APPEND kinds WIDGETS)
  endif()
  zozuru_pch(${name} ${kinds})
  zozuru_unity(${name})
endfunction()

# The compile options of test code: it runs once per test, so it is optimised lightly.
set(ZOZURU_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation of the test programs' own code")

# zozuru_test(NAME DIR [SHALLOW] [COST SECONDS] [LIBS ...]): one test program of
# every .cpp in DIR (SHALLOW: not in its subfolders), registered with CTest once, whole. Every
# program gets its own temporary app home per case (the test main) and starts its servers on
# ports of its own, so the programs run side by side. COST is about how long the program runs,
# so that CTest starts the long ones first.
function(zozuru_test name dir)
  cmake_parse_arguments(ARG "SHALLOW" "COST" "LIBS" ${ARGN})
  if(ARG_SHALLOW)
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  endif()
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zozuru_test_support ${ARG_LIBS})
  if("zozuru_app" IN_LIST ARG_LIBS OR "zozuru_pdf" IN_LIST ARG_LIBS)
    target_link_libraries(${name} PRIVATE zozuru_test_app_resets)
  endif()
  zozuru_test_code(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZOZURU_BUNDLE=${ZOZURU_BUNDLE_DIR}"
    TIMEOUT 900)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# zozuru_test_code(TARGET): compiles a target of test code as the test programs are: lightly
# optimised, in unity batches, on the precompiled header the test support library made.
function(zozuru_test_code target)
  target_compile_options(${target} PRIVATE ${ZOZURU_TEST_OPTIMIZATION})
  if(TARGET zozuru_test_support AND NOT target STREQUAL "zozuru_test_support")
    target_precompile_headers(${target} REUSE_FROM zozuru_test_support)
  else()
    zozuru_pch(${target} WIDGETS TEST)
  endif()
  zozuru_unity(${target})
endfunction()
