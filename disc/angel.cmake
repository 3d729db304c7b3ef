# The guardian angel and the ghosts (disc/angel/, make_sources.py wrote the sources): one angel figure
# written into the folder of every angel kind (models 305-313 and 322-360, chara/c049-c057 and
# c066-c104), the ghost's figure (model 282, chara/c026), each with the player's stand and walk motions
# (they share its skeleton; the model table puts them in the slots the modules play), and the angel's
# HP star picture data/2deffect/ga_star.gim.
set(quj_angel_src ${CMAKE_CURRENT_SOURCE_DIR}/angel)
set(quj_angel_motion_src ${CMAKE_CURRENT_SOURCE_DIR}/chara)
set(quj_angel_outputs)
set(quj_angel_folders)
foreach(n RANGE 49 57)
  list(APPEND quj_angel_folders "angel.mdl:${n}")
endforeach()
foreach(n RANGE 66 104)
  list(APPEND quj_angel_folders "angel.mdl:${n}")
endforeach()
list(APPEND quj_angel_folders "ghost.mdl:26")
foreach(pair IN LISTS quj_angel_folders)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 src)
  list(GET pair 1 n)
  if(n LESS 100)
    set(c c0${n})
  else()
    set(c c${n})
  endif()
  set(dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/chara/${c})
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/${c}.k5r ${dir}/stand.k5m ${dir}/walk.k5m
    COMMAND k5wmodel ${quj_angel_src}/${src} ${dir}/${c}.k5r
    COMMAND k5wmotion ${quj_angel_motion_src}/stand.mot ${dir}/stand.k5m
    COMMAND k5wmotion ${quj_angel_motion_src}/walk.mot ${dir}/walk.k5m
    DEPENDS k5wmodel k5wmotion ${quj_angel_src}/${src} ${quj_angel_motion_src}/stand.mot
            ${quj_angel_motion_src}/walk.mot
    COMMENT "Writing data/chara/${c} and its motions"
    VERBATIM)
  list(APPEND quj_angel_outputs ${dir}/${c}.k5r ${dir}/stand.k5m ${dir}/walk.k5m)
endforeach()
set(quj_star ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/2deffect/ga_star.gim)
file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/2deffect)
add_custom_command(OUTPUT ${quj_star}
  COMMAND picwrite gim --layout 8888 -o ${quj_star} ${quj_angel_src}/ga_star.png
  DEPENDS picwrite ${quj_angel_src}/ga_star.png
  COMMENT "Writing data/2deffect/ga_star.gim"
  VERBATIM)
list(APPEND quj_angel_outputs ${quj_star})
quj_disc_generated(${quj_angel_outputs})
add_custom_target(disc_angel ALL DEPENDS ${quj_angel_outputs})
