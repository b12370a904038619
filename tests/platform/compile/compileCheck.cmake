# Compiles SOURCE with -DDEFINE against INCLUDE, checking only its syntax and meaning. With
# FAILS_NAMING, a regular expression, the compile must fail with an error that a private member
# is used and that matches the expression (the member); without, it must succeed.
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${INCLUDE} -D${DEFINE} ${SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT FAILS_NAMING)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "expected to compile, but:\n${errors}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "expected not to compile, but it did")
elseif(NOT errors MATCHES "private" OR NOT errors MATCHES "${FAILS_NAMING}")
  message(FATAL_ERROR "expected an error of a private ${FAILS_NAMING}, got:\n${errors}")
endif()
