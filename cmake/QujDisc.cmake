# Helpers for the sample disc's content parts (disc/*.cmake).
#
# Archives: a part declares an archive by its path on the disc and its kind, and any part adds entries
# to it (a source file or the output of a custom command); disc/CMakeLists.txt writes every declared
# archive into the staged tree once all parts are read. Entries keep the order in which they are added.

# quj_disc_archive(<path on the disc> <CTS|CTD|CTA|GMA>)
function(quj_disc_archive path kind)
  if(NOT kind MATCHES "^(CTS|CTD|CTA|GMA)$")
    message(FATAL_ERROR "quj_disc_archive: unknown kind ${kind} for ${path}")
  endif()
  string(MAKE_C_IDENTIFIER "${path}" id)
  get_property(known GLOBAL PROPERTY QUJ_DISC_ARCHIVE_KIND_${id})
  if(known)
    message(FATAL_ERROR "quj_disc_archive: ${path} declared twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUJ_DISC_ARCHIVES "${path}")
  set_property(GLOBAL PROPERTY QUJ_DISC_ARCHIVE_KIND_${id} ${kind})
endfunction()

# quj_disc_archive_add(<path on the disc> <entry name> <file>)
function(quj_disc_archive_add path name file)
  string(MAKE_C_IDENTIFIER "${path}" id)
  get_filename_component(abs "${file}" ABSOLUTE)
  set_property(GLOBAL APPEND PROPERTY QUJ_DISC_ARCHIVE_ENTRIES_${id} "${name}=${abs}")
endfunction()

# quj_disc_generated(<file>...): files a part writes into ${QUJ_DISC_STAGE} by its own custom commands.
function(quj_disc_generated)
  set_property(GLOBAL APPEND PROPERTY QUJ_DISC_GENERATED ${ARGN})
endfunction()
