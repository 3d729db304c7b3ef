# The treasure search's, the maze cave's and the golden statues' disc content (disc/treasure/): maps on
# map 22's ground with their own field data (4: the fourth search's hiding place; 46: statue 13's
# pedestal; 88: golden statue 31's; 35, 81 and 37: the maze cave's entrance, inside and exit), the search items (model rows 172-196, the balls b173-b197: one chest figure for all) and
# the statues' pedestal, plate and figures. Folders follow the model table (game/field/data/models.tsv).
set(quj_treasure_src ${CMAKE_CURRENT_SOURCE_DIR}/treasure)
set(quj_treasure_outputs)

# quj_treasure_model(<source> <path under data/> [extra dependency]): one figure written by k5wmodel.
function(quj_treasure_model src out)
  set(out_path ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${out})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND k5wmodel ${src} ${out_path}
    DEPENDS k5wmodel ${src} ${ARGN}
    COMMENT "Writing data/${out}"
    VERBATIM)
  set(quj_treasure_outputs ${quj_treasure_outputs} ${out_path} PARENT_SCOPE)
endfunction()

quj_disc_ground_map(quj_treasure_outputs 4 m004 ${quj_treasure_src}/field04.txt)
quj_disc_ground_map(quj_treasure_outputs 46 m046 ${quj_treasure_src}/field46.txt)
quj_disc_ground_map(quj_treasure_outputs 88 m106 ${quj_treasure_src}/field88.txt)
foreach(n 35 37 81)
  quj_disc_ground_map(quj_treasure_outputs ${n} m0${n} ${quj_treasure_src}/field${n}.txt)
endforeach()

# the statues: pedestal (row 1668, o301), stand plate (row 1480, o113) and the statues of the forty
# rows (rows 1561-1617, o194-o250), one figure each kind
quj_treasure_model(${quj_treasure_src}/pedestal.mdl obj/o301/o301.k5r)
quj_treasure_model(${quj_treasure_src}/plate.mdl obj/o113/o113.k5r)
foreach(n RANGE 194 250)
  quj_treasure_model(${quj_treasure_src}/statue.mdl obj/o${n}/o${n}.k5r)
endforeach()

foreach(n RANGE 173 197)
  quj_treasure_model(${quj_treasure_src}/chest.mdl ball/b${n}/b${n}.k5r)
endforeach()

# the maze cave: the guide and the fork characters (rows 272-275, chara/c016-c019) on the residents'
# figure with the player's stand and walk motions (its path markers are the warp pad's model, row
# 1466, which the sample disc leaves without a figure)
foreach(n RANGE 16 19)
  set(dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/chara/c0${n})
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/c0${n}.k5r ${dir}/stand.k5m ${dir}/walk.k5m
    COMMAND k5wmodel ${CMAKE_CURRENT_SOURCE_DIR}/residents/c003.mdl ${dir}/c0${n}.k5r
    COMMAND k5wmotion ${CMAKE_CURRENT_SOURCE_DIR}/chara/stand.mot ${dir}/stand.k5m
    COMMAND k5wmotion ${CMAKE_CURRENT_SOURCE_DIR}/chara/walk.mot ${dir}/walk.k5m
    DEPENDS k5wmodel k5wmotion ${CMAKE_CURRENT_SOURCE_DIR}/residents/c003.mdl
            ${CMAKE_CURRENT_SOURCE_DIR}/chara/stand.mot ${CMAKE_CURRENT_SOURCE_DIR}/chara/walk.mot
    COMMENT "Writing the maze cave's character data/chara/c0${n}"
    VERBATIM)
  list(APPEND quj_treasure_outputs ${dir}/c0${n}.k5r ${dir}/stand.k5m ${dir}/walk.k5m)
endforeach()

# the rank plaque's pictures (make_plaque.py drew the sources)
foreach(pair "plaqueA;window65" "plaqueB;window66")
  list(GET pair 0 src)
  list(GET pair 1 name)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/window/2d/sagashi/${name}.gim)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/window/2d/sagashi)
  add_custom_command(OUTPUT ${out}
    COMMAND picwrite gim --layout 8888 -o ${out} ${quj_treasure_src}/${src}.png
    DEPENDS picwrite ${quj_treasure_src}/${src}.png
    VERBATIM)
  list(APPEND quj_treasure_outputs ${out})
endforeach()

quj_disc_generated(${quj_treasure_outputs})
add_custom_target(disc_treasure ALL DEPENDS ${quj_treasure_outputs})
