# The package database "zozuru.sqlite": made from resources/zozuru.sql with the sqlite3 shell
# into the app package folder, before anything that links the app library builds. The app
# library links SQLite itself.

find_package(SQLite3 REQUIRED)
find_program(ZOZURU_SQLITE3_SHELL sqlite3 REQUIRED)

# The build stamp goes into the schema's global_config row; a new stamp at start tells the app
# that a new build runs.
set(ZOZURU_BUILD_STAMP "${PROJECT_VERSION}")
set(zozuru_schema_sql "${CMAKE_BINARY_DIR}/schema/zozuru.sql")
configure_file("${CMAKE_SOURCE_DIR}/resources/zozuru.sql" "${zozuru_schema_sql}" @ONLY)

set(zozuru_schema_db "${ZOZURU_BUNDLE_DIR}/zozuru.sqlite")
add_custom_command(
  OUTPUT "${zozuru_schema_db}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${zozuru_schema_db}.new"
  COMMAND ${ZOZURU_SQLITE3_SHELL} -bail "${zozuru_schema_db}.new" ".read '${zozuru_schema_sql}'"
  COMMAND ${CMAKE_COMMAND} -E rename "${zozuru_schema_db}.new" "${zozuru_schema_db}"
  DEPENDS "${zozuru_schema_sql}"
  COMMENT "Making the package database zozuru.sqlite"
  VERBATIM)
add_custom_target(zozuru_schema ALL DEPENDS "${zozuru_schema_db}")

# The app library is declared later (src/); attach to it once the whole tree is read.
function(zozuru_schema_attach)
  add_dependencies(zozuru_app zozuru_schema)
  target_link_libraries(zozuru_app PUBLIC SQLite::SQLite3)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zozuru_schema_attach)
