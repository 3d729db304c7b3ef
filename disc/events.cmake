# The mini events' disc content (disc/events/, make_sources.py wrote the figures and pictures): map 30,
# the yellow star pieces' map, on map 22's ground and collision with its own field data (flowers, two
# rock markers and their rocks); maps 47 and 52 with their fortune grass spots free (a row of pines, a
# ring of stones); map 68, the fishing map, with its shore, the sea walled off, tide water, water
# surface, sky and the fishing grass patch; the rocks of the five kinds (models 1428-1432, one figure),
# the rock marker (1476), the broken rock (1669), the coins (676-680), the flowers (1433-1444), the
# fishing grass (706), the butterflies (415-426) and the fish (362-365), and the star piece strips
# data/2deffect/texstar1.gim..texstar7.gim. Folders follow the model table (game/field/data/models.tsv).
set(quj_events_src ${CMAKE_CURRENT_SOURCE_DIR}/events)
set(quj_events_maps ${CMAKE_CURRENT_SOURCE_DIR}/maps)
set(quj_events_chara ${CMAKE_CURRENT_SOURCE_DIR}/chara)
set(quj_events_outputs)

# quj_events_file(<tool> <source path> <path under data/> [extra dependency]): one file written by a tool.
function(quj_events_file tool src out)
  set(out_path ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${out})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  if(tool STREQUAL "picwrite")
    set(cmd picwrite gim --layout 8888 -o ${out_path} ${src})
    set(dep picwrite)
  else()
    set(cmd $<TARGET_FILE:${tool}> ${src} ${out_path})
    set(dep ${tool})
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND ${cmd}
    DEPENDS ${dep} ${src} ${ARGN}
    COMMENT "Writing data/${out}"
    VERBATIM)
  set(quj_events_outputs ${quj_events_outputs} ${out_path} PARENT_SCOPE)
endfunction()

# quj_events_map(<map> <terrain figure> <terrain mesh> <ground collision> <wall collision>): a map in
# every season's folder on its own field data (events/field<map>.txt) with map 22's overlays and marker
# objects.
function(quj_events_map n terrain mesh ground walls)
  set(m m0${n})
  set(m22 ${quj_events_maps}/m022.obj)
  foreach(season normal spring fall winter)
    set(d map/${season}/${m})
    quj_events_file(k5wmodel ${terrain} ${d}/${m}.k5r ${mesh})
    quj_events_file(k5wmodel ${quj_events_maps}/m022f.mdl ${d}/${m}f.k5r ${m22})
    quj_events_file(k5wmodel ${quj_events_maps}/m022r.mdl ${d}/${m}r.k5r ${m22})
    quj_events_file(picwrite ${CMAKE_CURRENT_SOURCE_DIR}/objects/grass.png ${d}/grass.gim)
    set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${d})
    set(files ${fd}/field${n}.bin ${fd}/putstat${n}.bin ${fd}/attr${n}.bin)
    file(MAKE_DIRECTORY ${fd})
    add_custom_command(OUTPUT ${files}
      COMMAND quj_fieldmap ${quj_events_src}/field${n}.txt ${files}
      DEPENDS quj_fieldmap ${quj_events_src}/field${n}.txt
      COMMENT "Writing data/${d}/field${n}.bin, putstat${n}.bin and attr${n}.bin"
      VERBATIM)
    list(APPEND quj_events_outputs ${files})
  endforeach()
  set(d map/normal/${m})
  quj_events_file(k5wmodel ${quj_events_maps}/m022c.mdl ${d}/${m}c.k5r ${m22})
  quj_events_file(k5wcollision ${ground} ${d}/${m}c.k5c ${mesh})
  quj_events_file(k5wmodel ${quj_events_maps}/m022cw.mdl ${d}/${m}cw.k5r ${m22})
  quj_events_file(k5wcollision ${walls} ${d}/${m}cw.k5c ${m22})
  set(quj_events_outputs ${quj_events_outputs} PARENT_SCOPE)
endfunction()

# maps 30, 47 and 52 on map 22's ground (the three fortune grass maps)
foreach(n 30 47 52)
  quj_events_map(${n} ${quj_events_maps}/m022.mdl ${quj_events_maps}/m022.obj ${quj_events_maps}/m022c.col
                 ${quj_events_maps}/m022cw.col)
endforeach()
# map 68, the fishing map, on its own ground and walls (the sea walled off before the shore) with its
# tide water (tide row 26: w026) and water surface
quj_events_map(68 ${quj_events_src}/m068.mdl ${quj_events_src}/m068.obj ${quj_events_src}/m068c.col
               ${quj_events_src}/m068cw.col)
quj_events_file(k5wmodel ${quj_events_src}/w026.mdl map/water/w026/w026.k5r)
quj_events_file(k5wmodel ${quj_events_src}/w026c.mdl map/water/w026/w026c.k5r)
quj_events_file(k5wcollision ${quj_events_src}/m068cwt1.col map/water/m068/m068cwt1.k5c)

# map objects and items
foreach(n RANGE 30 34)
  quj_events_file(k5wmodel ${quj_events_src}/rock.mdl obj/o0${n}/o0${n}.k5r)
endforeach()
foreach(n RANGE 35 46)
  quj_events_file(k5wmodel ${quj_events_src}/flower.mdl obj/o0${n}/o0${n}.k5r)
endforeach()
quj_events_file(k5wmodel ${quj_events_src}/marker.mdl obj/o109/o109.k5r)
quj_events_file(k5wmodel ${quj_events_src}/rubble.mdl obj/o302/o302.k5r)
foreach(n RANGE 239 243)
  quj_events_file(k5wmodel ${quj_events_src}/coin.mdl item/i${n}/i${n}.k5r)
endforeach()
quj_events_file(k5wmodel ${quj_events_src}/grass.mdl item/i269/i269.k5r)

# the butterflies (chara/c159-c170) and the fish (chara/c106-c109) with the player's motions
foreach(pair "butterfly.mdl;159;170" "fish.mdl;106;109")
  list(GET pair 0 src)
  list(GET pair 1 first)
  list(GET pair 2 last)
  foreach(n RANGE ${first} ${last})
    set(c c${n})
    quj_events_file(k5wmodel ${quj_events_src}/${src} chara/${c}/${c}.k5r)
    quj_events_file(k5wmotion ${quj_events_chara}/stand.mot chara/${c}/stand.k5m)
    quj_events_file(k5wmotion ${quj_events_chara}/walk.mot chara/${c}/walk.k5m)
  endforeach()
endforeach()

# the star piece strips
foreach(n RANGE 1 7)
  quj_events_file(picwrite ${quj_events_src}/texstar${n}.png 2deffect/texstar${n}.gim)
endforeach()

quj_disc_generated(${quj_events_outputs})
add_custom_target(disc_events ALL DEPENDS ${quj_events_outputs})
