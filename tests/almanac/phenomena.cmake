# The phenomena (conjunctions, oppositions, greatest elongations) against PyEphem.
add_test(NAME almanac_phenomena_peer
         COMMAND /usr/bin/python3 "${CMAKE_CURRENT_SOURCE_DIR}/phenomena_peer_test.py"
                 "$<TARGET_FILE:zenitharo-almanac>")
set_tests_properties(almanac_phenomena_peer PROPERTIES TIMEOUT 300)
