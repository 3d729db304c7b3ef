# The maps of co-op play (disc/coop/): map 92, the gathering plaza where rooms are opened and joined,
# and map 91, where co-op play arrives on the co-op island; both on map 22's ground and sky
# (disc/maps/m022.mdl) under their own grids, with their collision and field data; the co-op island's
# areas 82-90 on map 22's ground with their field data (map 88, area 6, carries golden statue 31's
# pedestal and is written by disc/treasure.cmake); the plaza's stone (o120), portal (o303) and the gate
# that marks a door cell (o111). A map's folder is named after its file number (map 91 m109, map 92
# m110). The plaza's script (script 97) is disc/script/lan_boss.txt.
set(quj_coop_outputs)

# quj_coop_file(<tool> <source> <disc path>): one file written by a tool from a source of disc/coop/
# (the ground's texture from disc/objects/ for picwrite).
function(quj_coop_file tool src out)
  set(out_path ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${out})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  if(tool STREQUAL "picwrite")
    set(src_path ${CMAKE_CURRENT_SOURCE_DIR}/objects/${src})
    set(cmd picwrite gim --layout 5650 -o ${out_path} ${src_path})
    set(dep picwrite)
  else()
    set(src_path ${CMAKE_CURRENT_SOURCE_DIR}/coop/${src})
    set(cmd $<TARGET_FILE:${tool}> ${src_path} ${out_path})
    set(dep ${tool})
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND ${cmd}
    DEPENDS ${dep} ${src_path} ${CMAKE_CURRENT_SOURCE_DIR}/maps/m022.obj
    COMMENT "Writing data/${out}"
    VERBATIM)
  set(quj_coop_outputs ${quj_coop_outputs} ${out_path} PARENT_SCOPE)
endfunction()

foreach(map 91 92)
  math(EXPR number "${map} + 18")
  set(f m${number})
  foreach(season normal spring fall winter)
    set(d map/${season}/${f})
    quj_coop_file(k5wmodel ../maps/m022.mdl ${d}/${f}.k5r)
    quj_coop_file(picwrite grass.png ${d}/grass.gim)
    set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${d})
    file(MAKE_DIRECTORY ${fd})
    add_custom_command(OUTPUT ${fd}/field${map}.bin ${fd}/putstat${map}.bin ${fd}/attr${map}.bin
      COMMAND quj_fieldmap ${CMAKE_CURRENT_SOURCE_DIR}/coop/field${map}.txt ${fd}/field${map}.bin
              ${fd}/putstat${map}.bin ${fd}/attr${map}.bin
      DEPENDS quj_fieldmap ${CMAKE_CURRENT_SOURCE_DIR}/coop/field${map}.txt
      COMMENT "Writing data/${d}/field${map}.bin, putstat${map}.bin and attr${map}.bin"
      VERBATIM)
    list(APPEND quj_coop_outputs ${fd}/field${map}.bin ${fd}/putstat${map}.bin ${fd}/attr${map}.bin)
  endforeach()
  quj_coop_file(k5wmodel ${f}c.mdl map/normal/${f}/${f}c.k5r)
  quj_coop_file(k5wcollision ${f}c.col map/normal/${f}/${f}c.k5c)
  quj_coop_file(k5wmodel ${f}cw.mdl map/normal/${f}/${f}cw.k5r)
  quj_coop_file(k5wcollision ${f}cw.col map/normal/${f}/${f}cw.k5c)
endforeach()
foreach(map 82 83 84 85 86 87 89 90)
  math(EXPR number "${map} + 18")
  quj_disc_ground_map(quj_coop_outputs ${map} m${number} ${CMAKE_CURRENT_SOURCE_DIR}/coop/field${map}.txt)
endforeach()
foreach(o o111 o120 o303)
  quj_coop_file(k5wmodel ${o}.mdl obj/${o}/${o}.k5r)
endforeach()
quj_disc_generated(${quj_coop_outputs})
add_custom_target(disc_coop ALL DEPENDS ${quj_coop_outputs})
