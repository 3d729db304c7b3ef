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

# quj_disc_ground_map(<outputs variable> <map number> <map file name> <field text>): a map on map 22's
# ground (disc/maps/m022*) in every season's folder (named by the map's file name: map 88 is m106) with
# the field data of the text, and map 22's collision; the files written are appended to the variable.
function(quj_disc_ground_map var n m text)
  set(ground ${PROJECT_SOURCE_DIR}/disc/maps)
  set(grass ${PROJECT_SOURCE_DIR}/disc/objects/grass.png)
  set(outs)
  foreach(season normal spring fall winter)
    set(d map/${season}/${m})
    set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${d})
    foreach(part "" f r)
      set(out_path ${fd}/${m}${part}.k5r)
      file(MAKE_DIRECTORY ${fd})
      add_custom_command(OUTPUT ${out_path}
        COMMAND k5wmodel ${ground}/m022${part}.mdl ${out_path}
        DEPENDS k5wmodel ${ground}/m022${part}.mdl ${ground}/m022.obj
        VERBATIM)
      list(APPEND outs ${out_path})
    endforeach()
    file(MAKE_DIRECTORY ${fd})
    add_custom_command(OUTPUT ${fd}/grass.gim
      COMMAND picwrite gim --layout 8888 -o ${fd}/grass.gim ${grass}
      DEPENDS picwrite ${grass}
      VERBATIM)
    list(APPEND outs ${fd}/grass.gim)
    file(MAKE_DIRECTORY ${fd})
    add_custom_command(OUTPUT ${fd}/field${n}.bin ${fd}/putstat${n}.bin ${fd}/attr${n}.bin
      COMMAND quj_fieldmap ${text} ${fd}/field${n}.bin ${fd}/putstat${n}.bin ${fd}/attr${n}.bin
      DEPENDS quj_fieldmap ${text}
      COMMENT "Writing the field data of map ${n}"
      VERBATIM)
    list(APPEND outs ${fd}/field${n}.bin ${fd}/putstat${n}.bin ${fd}/attr${n}.bin)
  endforeach()
  set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/map/normal/${m})
  foreach(pair "c.mdl;k5wmodel;c.k5r" "c.col;k5wcollision;c.k5c" "cw.mdl;k5wmodel;cw.k5r" "cw.col;k5wcollision;cw.k5c")
    list(GET pair 0 src)
    list(GET pair 1 tool)
    list(GET pair 2 ext)
    file(MAKE_DIRECTORY ${fd})
    add_custom_command(OUTPUT ${fd}/${m}${ext}
      COMMAND ${tool} ${ground}/m022${src} ${fd}/${m}${ext}
      DEPENDS ${tool} ${ground}/m022${src} ${ground}/m022.obj
      VERBATIM)
    list(APPEND outs ${fd}/${m}${ext})
  endforeach()
  set(${var} ${${var}} ${outs} PARENT_SCOPE)
endfunction()
