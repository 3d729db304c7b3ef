# The residents of the sample island (disc/residents/): their figures, written by the k5w tools from the
# sources make_sources.py wrote, each with the motions talk, stand and walk (slots 0, 1 and 2; the
# player's stand and walk motions of disc/chara/, since they share its skeleton), and their scripts,
# assembled by quj_scbasm into data/script/.
set(quj_res_src ${CMAKE_CURRENT_SOURCE_DIR}/residents)
set(quj_motion_src ${CMAKE_CURRENT_SOURCE_DIR}/chara)
set(quj_res_outputs)
# the island's residents, then the others whom the staff roll may pick (and the new game's scene shows)
foreach(c c003 c005 c023 c032 c038 c040 c058
          c002 c006 c007 c020 c021 c024 c025 c027 c028 c029 c030 c031 c039 c046 c047 c061 c062 c063 c064 c065)
  set(dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/chara/${c})
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/${c}.k5r ${dir}/talk.k5m ${dir}/stand.k5m ${dir}/walk.k5m
    COMMAND k5wmodel ${quj_res_src}/${c}.mdl ${dir}/${c}.k5r
    COMMAND k5wmotion ${quj_motion_src}/stand.mot ${dir}/talk.k5m
    COMMAND k5wmotion ${quj_motion_src}/stand.mot ${dir}/stand.k5m
    COMMAND k5wmotion ${quj_motion_src}/walk.mot ${dir}/walk.k5m
    DEPENDS k5wmodel k5wmotion ${quj_res_src}/${c}.mdl ${quj_motion_src}/stand.mot ${quj_motion_src}/walk.mot
    COMMENT "Writing the resident data/chara/${c} and its motions"
    VERBATIM)
  list(APPEND quj_res_outputs ${dir}/${c}.k5r ${dir}/talk.k5m ${dir}/stand.k5m ${dir}/walk.k5m)
endforeach()
foreach(s marian chiyo kino)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script/${s}.scb)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script)
  add_custom_command(OUTPUT ${out}
    COMMAND quj_scbasm asm ${quj_res_src}/${s}.sca ${out}
    DEPENDS quj_scbasm ${quj_res_src}/${s}.sca
    COMMENT "Assembling the resident script data/script/${s}.scb"
    VERBATIM)
  list(APPEND quj_res_outputs ${out})
endforeach()
# Penta's sign (texture 0 of c058) and the three frames his texture animation swaps onto it, which the
# game reads from the script folder
foreach(t "c058_t00;chara/c058" "c092_t05;script" "c092_t07;script" "c092_t08;script")
  list(GET t 0 name)
  list(GET t 1 folder)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${folder}/${name}.gim)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${folder})
  add_custom_command(OUTPUT ${out}
    COMMAND picwrite gim --layout 8888 -o ${out} ${quj_res_src}/${name}.png
    DEPENDS picwrite ${quj_res_src}/${name}.png
    COMMENT "Writing data/${folder}/${name}.gim"
    VERBATIM)
  list(APPEND quj_res_outputs ${out})
endforeach()
quj_disc_generated(${quj_res_outputs})
add_custom_target(disc_residents ALL DEPENDS ${quj_res_outputs})
