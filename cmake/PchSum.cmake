# Writes <precompiled header>.sum: what the precompiled header was made from, without the paths of
# the clone it was made in. ccache (pch_external_checksum, scripts/ccache-env) hashes this file
# instead of the precompiled header itself, whose bytes name the clone's folders, so the files
# compiled with it are found in the cache from any clone. The compile options are not needed here:
# every file compiled with the header has the same ones, and ccache hashes those of each file.
# Arguments: CXX (compiler), HEADER (the generated header list), INCLUDES (;-list), PCH.
execute_process(COMMAND ${CXX} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
file(READ ${HEADER} text)
set(sum "compiler: ${version}\nheader:\n${text}\n")
set(args "")
foreach(dir ${INCLUDES})
  list(APPEND args -isystem ${dir})
endforeach()
execute_process(COMMAND ${CXX} -std=c++17 -pthread -x c++-header ${args} -M ${HEADER}
                OUTPUT_VARIABLE deps RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  # Without the header list, the precompiled header itself: correct, cached for this clone only.
  file(SHA256 ${PCH} whole)
  string(APPEND sum "could not list the headers: ${whole}\n")
endif()
string(REPLACE "\\\n" " " deps "${deps}")
string(REGEX REPLACE "^[^:]*:" "" deps "${deps}")
separate_arguments(deps UNIX_COMMAND "${deps}")
list(REMOVE_ITEM deps ${HEADER})
list(SORT deps)
list(REMOVE_DUPLICATES deps)
foreach(dep ${deps})
  if(EXISTS ${dep})
    file(SHA256 ${dep} hash)
    string(APPEND sum "${dep} ${hash}\n")
  endif()
endforeach()
file(WRITE ${PCH}.sum "${sum}")
