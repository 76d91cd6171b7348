# One static library per source folder: vantora_<folder> from the folder's .cpp files (a nested
# folder's slash becomes an underscore: chart/render is vantora_chart_render), with the source
# root as the one include path. Each folder's CMakeLists.txt then links exactly the
# folders it may use (the table in README.md, Layout).
function(vantora_folder_library folder)
  string(REPLACE "/" "_" name ${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/app/main\\.cpp$")
  add_library(vantora_${name} STATIC ${srcs})
  target_include_directories(vantora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  vantora_warnings(vantora_${name})
endfunction()
