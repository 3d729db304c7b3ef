# The island's first maps, written by the k5w tools and quj_fieldmap from disc/maps/: map 22 (the
# player's home: terrain, fine-weather and rain overlays, ground and wall collision, field data), the
# stages of map 5 (new game) and map 3 (continue), the player's room r001 (map 99), and the map objects
# they show (o001, a tree; o137, the house of map 22; o028, a rock; o314, the event object of map 36),
# and item objects (i001, an acorn; i004, a fruit; i015, a fortune grass blade; i019, a puzzle piece;
# the room's starting furniture). Folders follow the model table's convention
# (docs/ARCHITECTURE.md). A map's folder is written for every season: the game reads the season's
# folder ("normal" in summer, "spring", "fall", "winter"), so each holds the same files.
# disc/maps/make_sources.py wrote m022.obj.
set(quj_map_src ${CMAKE_CURRENT_SOURCE_DIR}/maps)
set(quj_map_outputs)

# quj_map_file(<tool> <source> <disc path>): one file written by a tool from a source of disc/maps/
# (a picture of disc/objects/ for picwrite).
function(quj_map_file tool src out)
  set(out_path ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${out})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  if(tool STREQUAL "picwrite")
    set(cmd picwrite gim --layout 5650 -o ${out_path} ${CMAKE_CURRENT_SOURCE_DIR}/objects/${src})
    set(dep picwrite)
    set(src_path ${CMAKE_CURRENT_SOURCE_DIR}/objects/${src})
  else()
    set(src_path ${quj_map_src}/${src})
    set(cmd $<TARGET_FILE:${tool}> ${quj_map_src}/${src} ${out_path})
    set(dep ${tool})
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND ${cmd}
    DEPENDS ${dep} ${src_path} ${quj_map_src}/m022.obj
    COMMENT "Writing data/${out}"
    VERBATIM)
  set(quj_map_outputs ${quj_map_outputs} ${out_path} PARENT_SCOPE)
endfunction()

foreach(season normal spring fall winter)
  set(d map/${season})
  quj_map_file(k5wmodel m022.mdl ${d}/m022/m022.k5r)
  quj_map_file(k5wmodel m022f.mdl ${d}/m022/m022f.k5r)
  quj_map_file(k5wmodel m022r.mdl ${d}/m022/m022r.k5r)
  quj_map_file(picwrite grass.png ${d}/m022/grass.gim)
  quj_map_file(k5wmodel m200.mdl ${d}/m200/m200.k5r)
  quj_map_file(k5wmodel m300.mdl ${d}/m300/m300.k5r)
  # the field data files of map 22
  set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${d}/m022)
  file(MAKE_DIRECTORY ${fd})
  add_custom_command(OUTPUT ${fd}/field22.bin ${fd}/putstat22.bin ${fd}/attr22.bin
    COMMAND quj_fieldmap ${quj_map_src}/field22.txt ${fd}/field22.bin ${fd}/putstat22.bin ${fd}/attr22.bin
    DEPENDS quj_fieldmap ${quj_map_src}/field22.txt
    COMMENT "Writing data/${d}/m022/field22.bin, putstat22.bin and attr22.bin"
    VERBATIM)
  list(APPEND quj_map_outputs ${fd}/field22.bin ${fd}/putstat22.bin ${fd}/attr22.bin)
endforeach()
# collision objects and files: read from the normal folder only
quj_map_file(k5wmodel m022c.mdl map/normal/m022/m022c.k5r)
quj_map_file(k5wcollision m022c.col map/normal/m022/m022c.k5c)
quj_map_file(k5wmodel m022cw.mdl map/normal/m022/m022cw.k5r)
quj_map_file(k5wcollision m022cw.col map/normal/m022/m022cw.k5c)
quj_map_file(k5wmodel m200c.mdl map/normal/m200/m200c.k5r)
quj_map_file(k5wcollision m200c.col map/normal/m200/m200c.k5c)
quj_map_file(k5wmodel m300c.mdl map/normal/m300/m300c.k5r)
quj_map_file(k5wcollision m300c.col map/normal/m300/m300c.k5c)
# the player's room and the mat at its exit
quj_map_file(k5wmodel r001.mdl room/r001/r001.k5r)
quj_map_file(k5wmodel r001cw.mdl room/r001/r001cw.k5r)
quj_map_file(k5wcollision r001cw.col room/r001/r001cw.k5c)
quj_map_file(k5wmodel r001k.mdl room/r001/r001k.k5r)
# the room's archives, which the loading screen reads before the room is entered: its models (the
# room, its wall collision object and the mat at its exit) and wall collision (r001.cts) and its floor
# texture (r001.gma)
set(quj_room_dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/room/r001)
quj_disc_archive(PSP_GAME/USRDIR/data/room/r001/r001.cts CTS)
foreach(f r001.k5r r001cw.k5r r001cw.k5c r001k.k5r)
  quj_disc_archive_add(PSP_GAME/USRDIR/data/room/r001/r001.cts ${f} ${quj_room_dir}/${f})
endforeach()
set(quj_room_floor ${CMAKE_CURRENT_BINARY_DIR}/room/r001flr.gim)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/room)
add_custom_command(OUTPUT ${quj_room_floor}
  COMMAND picwrite gim --layout 5650 -o ${quj_room_floor} ${CMAKE_CURRENT_SOURCE_DIR}/objects/wood.png
  DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/objects/wood.png
  COMMENT "Writing the room's floor texture"
  VERBATIM)
quj_disc_archive(PSP_GAME/USRDIR/data/room/r001/r001.gma GMA)
quj_disc_archive_add(PSP_GAME/USRDIR/data/room/r001/r001.gma r001flr.gim ${quj_room_floor})
# map objects
quj_map_file(k5wmodel o001.mdl obj/o001/o001.k5r)
quj_map_file(k5wmodel o137.mdl obj/o137/o137.k5r)
quj_map_file(k5wmodel o028.mdl obj/o028/o028.k5r)
quj_map_file(k5wmodel o314.mdl obj/o314/o314.k5r)
# item objects
quj_map_file(k5wmodel i001.mdl item/i001/i001.k5r)
quj_map_file(k5wmodel i015.mdl item/i015/i015.k5r)
quj_map_file(k5wmodel i004.mdl item/i004/i004.k5r)
quj_map_file(k5wmodel i019.mdl item/i019/i019.k5r)
# the room's starting furniture: bed, floor, closet, lamp stand, desk, mirror, wallpaper and curtain
foreach(i 151 163 176 187 191 200 220 228)
  quj_map_file(k5wmodel i${i}.mdl item/i${i}/i${i}.k5r)
endforeach()
# the field effects' models (disc/pictures/make_effects.py): the ring, the water splash and the scenes'
# effect object (the staff roll's prop)
quj_map_file(k5wmodel e002.mdl effect/e002/e002.k5r)
quj_map_file(k5wmodel e009.mdl effect/e009/e009.k5r)
quj_map_file(k5wmodel e011.mdl effect/e011/e011.k5r)

quj_disc_generated(${quj_map_outputs})
add_custom_target(disc_maps ALL DEPENDS ${quj_map_outputs})
