# Run by the first and the last install step (see quelda_install in the top-level
# CMakeLists.txt), with quelda_install_destinations set to every rule's destination.
# CMake makes the folders on the way to an installed file with the installing
# process's umask; under umask 077 an installation would be closed to every other
# user. The first step notes which folders on the way to the destinations are
# missing; the last opens those the installation made (0755). A folder that stood
# there before keeps its mode: it is not ours to change.

# A destination as the installation writes it: inside DESTDIR, under the prefix
# given at install time when it is relative.
function(quelda_installed_folder destination out)
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  set(folder "$ENV{DESTDIR}${destination}")
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(quelda_note_missing_folders)
  set(missing)
  foreach(destination IN LISTS quelda_install_destinations)
    quelda_installed_folder("${destination}" folder)
    while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND missing "${folder}")
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set_property(GLOBAL PROPERTY QUELDA_MISSING_FOLDERS "${missing}")
endfunction()

function(quelda_open_made_folders)
  get_property(made GLOBAL PROPERTY QUELDA_MISSING_FOLDERS)
  foreach(folder IN LISTS made)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  # A rule that bypassed quelda_install would leave its folders as the umask made
  # them: say so rather than install something only its owner can open.
  set(noted)
  foreach(destination IN LISTS quelda_install_destinations)
    quelda_installed_folder("${destination}" folder)
    list(APPEND noted "${folder}")
  endforeach()
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    cmake_path(GET file PARENT_PATH parent)
    set(parent "$ENV{DESTDIR}${parent}")
    cmake_path(NORMAL_PATH parent)
    # (Install scripts run under CMake's oldest policies: list(FIND), not IN_LIST.)
    list(FIND noted "${parent}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${file} was installed by a rule that is not a quelda_install")
    endif()
  endforeach()
endfunction()
