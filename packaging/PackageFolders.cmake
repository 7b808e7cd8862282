# Run by CPack between installing into its staging folder and packing it: CPack
# makes the top of that tree itself, with the umask of whoever runs it, and every
# folder of the package must be 0755 (a Debian package's folders are open to all
# for reading and writable by root alone).
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(folder IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${folders})
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
