# Runs make_synthetic_ledger GENERATOR on a fresh DATA_DIR with 50 loans and seed 1, then checks
# that it wrote the ledger and the 200 villages, and that a second run refuses to overwrite them.

file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(COMMAND "${GENERATOR}" "${DATA_DIR}" 50 1
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_synthetic_ledger failed (${result}): ${output}${errors}")
endif()
if(NOT EXISTS "${DATA_DIR}/lnbk.qmv")
    message(FATAL_ERROR "no ledger in ${DATA_DIR}")
endif()

file(READ "${DATA_DIR}/pz.ini" villages)
string(REGEX MATCHALL "\nyy=" keys "\n${villages}")
list(LENGTH keys count)
if(NOT count EQUAL 200)
    message(FATAL_ERROR "pz.ini holds ${count} villages, expected 200")
endif()

execute_process(COMMAND "${GENERATOR}" "${DATA_DIR}" 50 1
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
    message(FATAL_ERROR "a second run overwrote the ledger in ${DATA_DIR}")
endif()
