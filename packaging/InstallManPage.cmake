# An install step: writes the manual page with the folder of the programs that run
# as root as this installation has it, compressed as Debian's tools compress it,
# and installs it. Set by the step before: quelda_man_page (the page, its version
# and date filled in), quelda_man_programs and quelda_man_folder (destinations,
# relative to the prefix unless absolute).
set(QUELDA_MAN_PROGRAMS_DIR "${quelda_man_programs}")
if(NOT IS_ABSOLUTE "${QUELDA_MAN_PROGRAMS_DIR}")
  set(QUELDA_MAN_PROGRAMS_DIR "${CMAKE_INSTALL_PREFIX}/${QUELDA_MAN_PROGRAMS_DIR}")
endif()
cmake_path(NORMAL_PATH QUELDA_MAN_PROGRAMS_DIR)
string(REGEX REPLACE "(.)/+$" "\\1" QUELDA_MAN_PROGRAMS_DIR "${QUELDA_MAN_PROGRAMS_DIR}")
cmake_path(GET quelda_man_page PARENT_PATH written)
set(written "${written}/installed/QueldaToolkit.1")
configure_file("${quelda_man_page}" "${written}" @ONLY)
execute_process(COMMAND gzip -9 -n -f "${written}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT IS_ABSOLUTE "${quelda_man_folder}")
  set(quelda_man_folder "${CMAKE_INSTALL_PREFIX}/${quelda_man_folder}")
endif()
file(INSTALL DESTINATION "${quelda_man_folder}" TYPE FILE FILES "${written}.gz")
