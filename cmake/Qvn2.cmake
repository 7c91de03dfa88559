# qvn2_add_test(NAME DIR LIBS...): one GoogleTest binary from every .cpp in
# DIR, registered with CTest test by test. Skipped while DIR has no sources.
function(qvn2_add_test name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} qvn2testsupport GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(_env "QT_QPA_PLATFORM=offscreen;QVN2_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(QVN2_SANITIZE AND name STREQUAL "test_ui")
    # The leak checker's stop-the-world tracer crashes now and then at exit
    # while Qt's own threads wind down; address and undefined-behaviour
    # checks stay on for the editor's tests.
    list(APPEND _env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${_env}")
endfunction()
