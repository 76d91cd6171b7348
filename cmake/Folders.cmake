# One static library per source folder: vantora_<folder> from the folder's .cpp files, with the
# source root as the one include path. Each folder's CMakeLists.txt then links exactly the
# folders it may use (the table in README.md, Layout).
function(vantora_folder_library folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/app/main\\.cpp$")
  add_library(vantora_${folder} STATIC ${srcs})
  target_include_directories(vantora_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  vantora_warnings(vantora_${folder})
endfunction()
