include(GoogleTest)

# qen_library(<name> SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# Makes the static library qen_<name> with the alias qen::<name>; headers are included from the
# repository root, as "engine/<folder>/Header.h" or "game/<folder>/Header.h".
function(qen_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(qen_${name} STATIC ${ARG_SOURCES})
  add_library(qen::${name} ALIAS qen_${name})
  target_include_directories(qen_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(qen_${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# qen_test(<name> SOURCES ... LINKS ... [LABELS ...] [WINDOW] [NO_MAIN])
# A GoogleTest executable. Plain tests are registered with CTest case by case.
# WINDOW: the executable needs a display; it runs whole on its own Xvfb server (label "window").
# NO_MAIN: the test brings its own main().
function(qen_test name)
  cmake_parse_arguments(ARG "WINDOW;NO_MAIN" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE QEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_WINDOW)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-display.sh $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "window;${ARG_LABELS}" TIMEOUT 300)
  else()
    # The discovery script flattens property lists, so one label each.
    set(label unit)
    if(ARG_LABELS)
      list(GET ARG_LABELS 0 label)
    endif()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 120)
  endif()
endfunction()
