# Unity batches of our own. CMake's UNITY_BUILD includes each file by its absolute path, so a
# batch's text names the clone it was made in and the compiler cache never finds it from another
# clone (CI builds a fresh clone every run). These batches include each file by its path below the
# source root, which every target has as an include path: the same sources give the same batch
# text in any folder, and ccache's base-dir rewriting makes the rest of the command line equal.
#
# vantora_unity_batches(<target> SIZE <n>)       batches of up to n files in source order
#                                                 (0: all files in one batch)
# vantora_unity_batches(<target> SIZE <n> BY_FOLDER)  the same, but a batch holds files of one
#                                                 folder only
# A source outside the source root, one that is not C++ (.cpp), or one marked
# SKIP_UNITY_BUILD_INCLUSION is compiled on its own.
function(vantora_unity_batches target)
  cmake_parse_arguments(U "BY_FOLDER" "SIZE" "" ${ARGN})
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(outdir ${bindir}/batches/${target})
  set(keys "")
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${srcdir})
    if(NOT abs MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${rel}")
      continue()
    endif()
    if(U_BY_FOLDER)
      get_filename_component(folder ${rel} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" key)
    else()
      set(key all)
    endif()
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
      list(APPEND keys ${key})
    endif()
    if(U_SIZE GREATER 0)
      math(EXPR batch "${count_${key}} / ${U_SIZE}")
    else()
      set(batch 0)
    endif()
    if(NOT DEFINED text_${key}_${batch})
      set(text_${key}_${batch} "/* generated: a batch of sources compiled together */\n")
      list(APPEND batches_${key} ${batch})
    endif()
    string(APPEND text_${key}_${batch} "#include \"${rel}\"\n")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${abs} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  set(files "")
  foreach(key ${keys})
    foreach(batch ${batches_${key}})
      set(file ${outdir}/${key}_${batch}.cpp)
      # Written only when its text changes, so a new configure does not recompile every batch.
      file(CONFIGURE OUTPUT ${file} CONTENT "${text_${key}_${batch}}" @ONLY)
      list(APPEND files ${file})
    endforeach()
  endforeach()
  target_sources(${target} PRIVATE ${files})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The same at the end of the calling folder's CMakeLists.txt, so that sources added after the call
# join the batches. The arguments are taken as they read now.
function(vantora_unity_batches_deferred)
  set(args "")
  foreach(arg ${ARGN})
    string(APPEND args " [[${arg}]]")
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL vantora_unity_batches ${args})")
endfunction()

# A target that only makes a precompiled header from the given headers, for other targets compiled
# with the same options to reuse (vantora_reuse_pch), and the header's .sum (cmake/PchSum.cmake)
# that lets ccache find those targets' files from any clone. The caller gives it the include paths
# and libraries its users compile with.
function(vantora_pch_target target)
  cmake_parse_arguments(P "" "" "HEADERS;LINK;INCLUDES" ${ARGN})
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "")
  add_library(${target} OBJECT ${src})
  target_link_libraries(${target} PRIVATE ${P_LINK})
  target_include_directories(${target} PRIVATE ${P_INCLUDES})
  vantora_warnings(${target})
  target_precompile_headers(${target} PRIVATE ${P_HEADERS})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(pch ${dir}/cmake_pch.hxx.gch)
  else()
    set(pch ${dir}/cmake_pch.hxx.pch)
  endif()
  add_custom_command(OUTPUT ${pch}.sum
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DHEADER=${dir}/cmake_pch.hxx -DPCH=${pch}
            "-DINCLUDES=${IRRLICHT_INCLUDE_DIR}" -P ${PROJECT_SOURCE_DIR}/cmake/PchSum.cmake
    DEPENDS ${pch} ${PROJECT_SOURCE_DIR}/cmake/PchSum.cmake VERBATIM)
  add_custom_target(${target}_sum DEPENDS ${pch}.sum)
  add_dependencies(${target}_sum ${target})
endfunction()

function(vantora_reuse_pch target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
  add_dependencies(${target} ${from}_sum)
endfunction()
