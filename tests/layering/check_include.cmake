# Compiles one line, #include "HEADER", with the include directories a target passes on
# (DIRS, separated by |) and checks that the compiler finds the header (EXPECT=found) or refuses
# it for not finding it (EXPECT=refused). The header must exist in the tree, so that a refusal
# means the include path hides it.
if(NOT EXISTS ${SOURCE_DIR}/${HEADER})
  message(FATAL_ERROR "${HEADER} is not in the tree; the check would prove nothing")
endif()
string(REPLACE "|" ";" dirs "${DIRS}")
set(flags)
foreach(d ${dirs})
  list(APPEND flags -I${d})
endforeach()
# One file per case: the cases run in parallel.
string(MAKE_C_IDENTIFIER "${CASE}" id)
set(source ${WORK_DIR}/${id}.cpp)
file(WRITE ${source} "#include \"${HEADER}\"\nint main() { return 0; }\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${source}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile with ${DIRS}:\n${err}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} was found with ${DIRS}: the include points upward")
  endif()
  if(NOT err MATCHES "${HEADER}")
    message(FATAL_ERROR "${HEADER} failed for another reason:\n${err}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be found or refused")
endif()
