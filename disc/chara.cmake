# The player's figure, written by the k5w tools from disc/chara/ (make_sources.py wrote the sources):
# the hidden body chara/c001/ (model 257) and the outfit parts of the start-up and new-game outfits,
# heads 558, 567, 568, uppers 490, 518, 519 and lowers 520, 548, in item/girl/ and item/boy/ (the
# registry reads the boy's folder for a player of sex 0); the parts of one kind share their source.
# Every folder holds its model and the motions walk, stand, run, pick and lift (the model table puts them
# in slots 0, 1, 2, 21 and 18; the slots between stand). The costume figures' parts follow, with their
# turn and bow (slots 44 and 45), then the co-op partners' figures (models 367-386).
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
# the costume figures' parts, in both folders (worn as outfits too): heads 574 and 575, uppers 514 and
# 515, lowers 544 and 545, the first of each pair the costume of sex 0, the second of sex 1
foreach(sex girl boy)
  foreach(pair costume0_head.mdl:137 costume1_head.mdl:138 costume0_upper.mdl:077 costume1_upper.mdl:078
          costume0_lower.mdl:107 costume1_lower.mdl:108)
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
  set(names walk stand run pick lift)
  if(src MATCHES "^costume")
    list(APPEND names twirl bow)
  endif()
  set(motions)
  set(motion_commands)
  set(motion_sources)
  foreach(m IN LISTS names)
    list(APPEND motions ${dir}/${m}.k5m)
    list(APPEND motion_commands COMMAND k5wmotion ${quj_chara_src}/${m}.mot ${dir}/${m}.k5m)
    list(APPEND motion_sources ${quj_chara_src}/${m}.mot)
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model} ${motions}
    COMMAND k5wmodel ${quj_chara_src}/${src} ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model}
    ${motion_commands}
    DEPENDS k5wmodel k5wmotion ${quj_chara_src}/${src} ${motion_sources}
    COMMENT "Writing data/${model} and its motions"
    VERBATIM)
  list(APPEND quj_chara_outputs ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${model} ${motions})
endforeach()
quj_disc_generated(${quj_chara_outputs})
add_custom_target(disc_chara ALL DEPENDS ${quj_chara_outputs})
