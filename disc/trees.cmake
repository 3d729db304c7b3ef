# Tree 0's map and figures (disc/trees/): map 13 (map 22's ground and sky under another grid, with its
# collision and field data), the plate the player stands on (o104, model 1471), the stump of a tree
# not yet woken (o144, model 1511) and the five stages of tree 0 (o152-o184, models 1519-1551), the
# soul orbs fed to it (i045-i047, i051) and the fruit it bears as it looks on the tree and the ground
# (i045 and the balls b014, b057, b085, b141 of the fruit items' sub ids).
# quj_map_file comes from maps.cmake; it reads sources relative to disc/maps/.
set(quj_map_outputs)
foreach(season normal spring fall winter)
  set(d map/${season})
  quj_map_file(k5wmodel m022.mdl ${d}/m013/m013.k5r)
  quj_map_file(picwrite grass.png ${d}/m013/grass.gim)
  set(fd ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${d}/m013)
  file(MAKE_DIRECTORY ${fd})
  add_custom_command(OUTPUT ${fd}/field13.bin ${fd}/putstat13.bin ${fd}/attr13.bin
    COMMAND quj_fieldmap ${CMAKE_CURRENT_SOURCE_DIR}/trees/field13.txt ${fd}/field13.bin ${fd}/putstat13.bin
            ${fd}/attr13.bin
    DEPENDS quj_fieldmap ${CMAKE_CURRENT_SOURCE_DIR}/trees/field13.txt
    COMMENT "Writing data/${d}/m013/field13.bin, putstat13.bin and attr13.bin"
    VERBATIM)
  list(APPEND quj_map_outputs ${fd}/field13.bin ${fd}/putstat13.bin ${fd}/attr13.bin)
endforeach()
quj_map_file(k5wmodel ../trees/m013c.mdl map/normal/m013/m013c.k5r)
quj_map_file(k5wcollision ../trees/m013c.col map/normal/m013/m013c.k5c)
quj_map_file(k5wmodel ../trees/m013cw.mdl map/normal/m013/m013cw.k5r)
quj_map_file(k5wcollision ../trees/m013cw.col map/normal/m013/m013cw.k5c)
foreach(o o104 o144 o152 o160 o168 o176 o184)
  quj_map_file(k5wmodel ../trees/${o}.mdl obj/${o}/${o}.k5r)
endforeach()
foreach(i i045 i046 i047 i051)
  quj_map_file(k5wmodel ../trees/${i}.mdl item/${i}/${i}.k5r)
endforeach()
foreach(b b014 b057 b085 b141)
  quj_map_file(k5wmodel ../trees/${b}.mdl ball/${b}/${b}.k5r)
endforeach()
quj_disc_generated(${quj_map_outputs})
add_custom_target(disc_trees ALL DEPENDS ${quj_map_outputs})
