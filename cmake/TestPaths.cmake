# The library that tells tests and benchmarks where the committed files are (see
# tests/support/TestPaths.h): the clone's absolute paths are compiled into its one generated
# source file and nowhere else.
function(vantora_test_paths_library)
  if(TARGET vantora_test_paths)
    return()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp.in ${PROJECT_BINARY_DIR}/generated/TestPaths.cpp
                 @ONLY)
  add_library(vantora_test_paths STATIC ${PROJECT_BINARY_DIR}/generated/TestPaths.cpp)
  target_include_directories(vantora_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
  vantora_warnings(vantora_test_paths)
endfunction()
