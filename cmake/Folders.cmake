# One static library per source folder: vantora_<folder> from the folder's .cpp files (a nested
# folder's slash becomes an underscore: chart/render is vantora_chart_render), with the source
# root as the one include path. Each folder's CMakeLists.txt then links exactly the
# folders it may use (the table in README.md, Layout).
#
# Each library precompiles the engine's and the standard library's most used headers: nearly every
# source file includes a part of them, and parsing them once per library instead of once per file
# takes about 40 % off the build.
# Each library also compiles its files in batches of eight (a unity build): the headers beyond the
# precompiled ones are parsed once per batch, which takes more than half off a cold build.
# scripts/unity-check verifies that no two files of a library define file-local helpers of one name.
# The batches are our own (cmake/Unity.cmake), so that a fresh clone's build finds them in ccache.
include(${CMAKE_CURRENT_LIST_DIR}/Unity.cmake)
option(VANTORA_LIB_UNITY "Compile each library's files in batches (unity build)" ON)
set(VANTORA_LIB_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per library unity batch")
option(VANTORA_LIB_PCH "Precompile the engine's and the standard library's headers for each library" ON)
function(vantora_folder_library folder)
  string(REPLACE "/" "_" name ${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/app/main\\.cpp$")
  add_library(vantora_${name} STATIC ${srcs})
  target_include_directories(vantora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  vantora_warnings(vantora_${name})
  if(VANTORA_LIB_UNITY)
    # At the end of the folder's CMakeLists.txt, so the files it adds join the batches.
    vantora_unity_batches_deferred(vantora_${name} SIZE ${VANTORA_LIB_UNITY_BATCH_SIZE})
  endif()
  # One precompiled header serves all of them (vantora_lib_pch below): they are compiled with the
  # same options, and a precompiled header takes about as long as two of the folders' files.
  if(VANTORA_LIB_PCH)
    vantora_reuse_pch(vantora_${name} vantora_lib_pch)
  endif()
endfunction()

# The libraries' precompiled header; called from the top CMakeLists.txt once the compile options
# every library gets (sanitizers) are set.
function(vantora_library_pch)
  if(VANTORA_LIB_PCH)
    vantora_pch_target(vantora_lib_pch HEADERS <irrlicht.h> <algorithm> <functional> <iostream> <map> <memory>
      <sstream> <string> <vector> LINK Irrlicht::Irrlicht Threads::Threads ZLIB::ZLIB INCLUDES ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
