# Warnings for our own targets only; third-party headers are included as system headers.
# scripts/test turns them into errors under CI (CI=true). Clang's unused-private-field is off: the
# data models keep fields under the names the rest of the program's records use, read or not.
option(VANTORA_WERROR "Treat warnings of our own targets as errors" OFF)
function(vantora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    $<$<CXX_COMPILER_ID:Clang>:-Wno-unused-private-field>
    $<$<BOOL:${VANTORA_WERROR}>:-Werror>)
endfunction()
