# Helpers that keep every layer's build file a few lines long.

# kaleno_layer(NAME DEPS...): the library kaleno_NAME from every .cpp/.h in the
# calling folder, public include root src/, linking DEPS publicly.
function(kaleno_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A layer that has no code yet still takes part in the dependency chain.
    add_library(kaleno_${name} INTERFACE)
    target_include_directories(kaleno_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kaleno_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(kaleno_${name} STATIC ${sources})
  target_include_directories(kaleno_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kaleno_${name} PUBLIC ${ARGN})
  target_compile_options(kaleno_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(kaleno_${name} PUBLIC
    KALENO_VERSION="${PROJECT_VERSION}"
    KALENO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KALENO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KALENO_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    QT_NO_KEYWORDS)
endfunction()

# kaleno_layer_tests(NAME DEPS...): one GoogleTest executable kaleno_NAME_tests
# from every *_test.cpp in the calling folder.
function(kaleno_layer_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(kaleno_${name}_tests ${sources})
  target_link_libraries(kaleno_${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(kaleno_${name}_tests PRIVATE
    KALENO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KALENO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Cases of parameterised tests are named by the tests (tests/support/param_names.h),
  # not by the bytes of their values.
  gtest_discover_tests(kaleno_${name}_tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    NO_PRETTY_VALUES TRUE
    DISCOVERY_TIMEOUT 60)
endfunction()

# kaleno_beside_content(): links the bundled content (data/) beside the programs
# of the calling folder, so a build folder anywhere, inside the source tree or
# not, runs on the content of its own checkout.
function(kaleno_beside_content)
  if(NOT CMAKE_CURRENT_BINARY_DIR STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/data SYMBOLIC)
  endif()
endfunction()
