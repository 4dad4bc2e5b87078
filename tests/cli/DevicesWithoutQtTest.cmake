# velmarko devices --json of a build without Qt, run as a process (through EMULATOR when
# cross-built): exit 0 with an array that parses and ends with the TCP entry; with
# VELMARKO_HID_SIM set, the same list and a word on standard error that the simulated boards need
# the Qt build. Run with -DPROGRAM=velmarko [-DEMULATOR=...] -P.
function(run_devices simulation)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "VELMARKO_HID_SIM=${simulation}"
                ${EMULATOR} ${PROGRAM} devices --json
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "devices --json exited ${status}: ${err}")
    endif()
    string(JSON count ERROR_VARIABLE invalid LENGTH "${out}")
    if(invalid)
        message(FATAL_ERROR "not JSON (${invalid}): ${out}")
    endif()
    math(EXPR last "${count} - 1")
    string(JSON text GET "${out}" ${last} text)
    string(JSON tcp GET "${out}" ${last} tcp)
    string(JSON number GET "${out}" ${last} number)
    if(NOT text STREQUAL "Tcp connection" OR NOT tcp STREQUAL "ON" OR NOT number EQUAL count)
        message(FATAL_ERROR "the last entry is not the TCP entry: ${out}")
    endif()
    string(FIND "${err}" "simulated boards need the build of velmarko with Qt" said)
    if(simulation AND said EQUAL -1)
        message(FATAL_ERROR "VELMARKO_HID_SIM passed over in silence: ${err}")
    elseif(NOT simulation AND NOT said EQUAL -1)
        message(FATAL_ERROR "a word on simulated boards nobody asked for: ${err}")
    endif()
    set(devices_out "${out}" PARENT_SCOPE)
endfunction()

run_devices("")
set(machine "${devices_out}")
run_devices("boards.json")
if(NOT devices_out STREQUAL machine)
    message(FATAL_ERROR "VELMARKO_HID_SIM changed the list:\n${machine}\n${devices_out}")
endif()
