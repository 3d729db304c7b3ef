# The player's figure, written by the k5w tools from disc/chara/ (make_sources.py wrote the sources):
# the hidden body chara/c001/ (model 257) and the outfit parts of the start-up and new-game outfits,
# heads 558, 567, 568, uppers 490, 518, 519 and lowers 520, 548, in item/girl/ and item/boy/ (the
# registry reads the boy's folder for a player of sex 0); the parts of one kind share their source.
# Every folder holds its model and the motions walk, stand, run, pick and lift (the model table puts them
# in slots 0, 1, 2, 21 and 18; the slots between stand). The co-op partners' figures (models 367-386)
# follow.
set(quj_chara_src ${CMAKE_CURRENT_SOURCE_DIR}/chara)
set(quj_chara_outputs)
# pairs: source, model file on the disc
set(quj_chara_folders player.mdl chara/c001/c001.k5r)
foreach(sex girl boy)
  foreach(pair head.mdl:121 head.mdl:130 head.mdl:131 upper.mdl:053 upper.mdl:081 upper.mdl:082 lower.mdl:083
          lower.mdl:111)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 src)
    list(GET pair 1 n)
    list(APPEND quj_chara_folders ${src} item/${sex}/i${n}/i${n}.k5r)
  endforeach()
endforeach()
# the co-op partners' figures of the twenty psychology types (models 367-386, chara/c111-c130): all wear
# the player's head figure here
foreach(n RANGE 111 130)
  list(APPEND quj_chara_folders head.mdl chara/c${n}/c${n}.k5r)
endforeach()
list(LENGTH quj_chara_folders n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET quj_chara_folders ${i} src)
  list(GET quj_chara_folders ${j} model)
  get_filename_component(folder ${model} DIRECTORY)
  set(dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${folder})
  add_custom_command(OUTPUT ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model}
    ${dir}/walk.k5m ${dir}/stand.k5m ${dir}/run.k5m ${dir}/pick.k5m ${dir}/lift.k5m
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND k5wmodel ${quj_chara_src}/${src} ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model}
    COMMAND k5wmotion ${quj_chara_src}/walk.mot ${dir}/walk.k5m
    COMMAND k5wmotion ${quj_chara_src}/stand.mot ${dir}/stand.k5m
    COMMAND k5wmotion ${quj_chara_src}/run.mot ${dir}/run.k5m
    COMMAND k5wmotion ${quj_chara_src}/pick.mot ${dir}/pick.k5m
    COMMAND k5wmotion ${quj_chara_src}/lift.mot ${dir}/lift.k5m
    DEPENDS k5wmodel k5wmotion ${quj_chara_src}/${src} ${quj_chara_src}/walk.mot ${quj_chara_src}/stand.mot
            ${quj_chara_src}/run.mot ${quj_chara_src}/pick.mot ${quj_chara_src}/lift.mot
    COMMENT "Writing data/${model} and its motions"
    VERBATIM)
  list(APPEND quj_chara_outputs ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model} ${dir}/walk.k5m ${dir}/stand.k5m
       ${dir}/run.k5m ${dir}/pick.k5m ${dir}/lift.k5m)
endforeach()
quj_disc_generated(${quj_chara_outputs})
add_custom_target(disc_chara ALL DEPENDS ${quj_chara_outputs})
