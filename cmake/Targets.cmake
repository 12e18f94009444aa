# Helpers that declare the project's libraries and tests from the files in a folder.

# Precompiled headers for the Qt parts a target links.
function(zozuru_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QByteArray> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap>
    <QtCore/QDateTime> <QtCore/QObject> <QtCore/QPointer>
    <functional> <memory> <optional> <vector>)
endfunction()

# zozuru_library(NAME DIR [LIBS ...]): a static library of every .cpp in DIR.
function(zozuru_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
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
  zozuru_pch(${name})
endfunction()

# zozuru_test(NAME DIR [LIBS ...]): one test executable of every .cpp in DIR, its cases
# registered with CTest one by one, so each runs in a process (and an app home) of its own,
# and once more whole as NAME.whole, so the cases also hold one after another in a process.
function(zozuru_test name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zozuru_test_support ${ARG_LIBS})
  if("zozuru_app" IN_LIST ARG_LIBS OR "zozuru_pdf" IN_LIST ARG_LIBS)
    target_link_libraries(${name} PRIVATE zozuru_test_app_resets)
  endif()
  zozuru_pch(${name})
  set(environment "QT_QPA_PLATFORM=offscreen;ZOZURU_BUNDLE=${ZOZURU_BUNDLE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${environment}"
               TIMEOUT 120)
  add_test(NAME ${name}.whole COMMAND ${name})
  # The whole programs run one at a time (beside the single cases): several of them drive the
  # web engine for minutes, and side by side they starve each other's page scripts.
  set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900
                                               RESOURCE_LOCK zozuru_whole_programs)
endfunction()
