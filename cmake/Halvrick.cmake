# Shared helpers: every library and test executable of the project goes through these.

# Warnings stop the build unless HALVRICK_WERROR is off, as a distribution's newer compiler may want.
function(halvrick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${HALVRICK_WERROR}>:-Werror>)
endfunction()

# moc follows the files it has parsed, but not a file that arrives later: when the folder's list of files
# changes, its stamp is dropped so that moc runs again.
function(halvrick_moc_follows target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
  string(JOIN "\n" files ${ARGN})
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL files)
    file(WRITE ${list_file} "${files}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Headers that most files of a target include, parsed once for the target instead of once for each file:
# parsing them was most of a build's time. A target gets the standard library's, Qt's where it builds on Qt,
# Qt's widgets' where it builds on them, and GoogleTest's where it is a test program.
set(HALVRICK_PCH_STD <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <string>
                     <string_view> <utility> <vector>)
set(HALVRICK_PCH_QT <QByteArray> <QList> <QObject> <QString> <QVariant>)
set(HALVRICK_PCH_WIDGETS <QApplication> <QHBoxLayout> <QImage> <QLabel> <QPainter> <QPushButton> <QTimer>
                         <QVBoxLayout> <QWidget>)
set(HALVRICK_PCH_TESTS <gmock/gmock.h> <gtest/gtest.h>)

# Whether `target` links `wanted`, directly or through the project's libraries.
function(halvrick_links_to out target wanted)
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue next)
    if(next STREQUAL wanted)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(next IN_LIST seen OR NOT next MATCHES "^halvrick_")
      continue()
    endif()
    list(APPEND seen ${next})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libraries ${next} ${property})
      if(libraries)
        list(APPEND queue ${libraries})
      endif()
    endforeach()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(halvrick_precompile target)
  set(headers ${HALVRICK_PCH_STD})
  halvrick_links_to(qt ${target} Qt6::Core)
  halvrick_links_to(gui ${target} Qt6::Gui)
  halvrick_links_to(widgets ${target} Qt6::Widgets)
  if(qt OR gui OR widgets)
    list(APPEND headers ${HALVRICK_PCH_QT})
  endif()
  if(widgets)
    list(APPEND headers ${HALVRICK_PCH_WIDGETS})
  endif()
  halvrick_links_to(tests ${target} GTest::gmock)
  if(tests)
    list(APPEND headers ${HALVRICK_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# halvrick_library(<name> DEPS <targets...>): a library of every .cpp in the calling folder; a folder
# without sources yet makes no target.
function(halvrick_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  halvrick_moc_follows(${name} ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  halvrick_warnings(${name})
  halvrick_precompile(${name})
endfunction()

# halvrick_tests(<name> DEPS <targets...>): one GoogleTest executable of every .cpp in the calling
# folder; fixtures are found through HALVRICK_TEST_DATA.
function(halvrick_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${headers})
  halvrick_moc_follows(${name} ${sources} ${headers})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE HALVRICK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  halvrick_warnings(${name})
  halvrick_precompile(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()
