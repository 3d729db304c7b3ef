# Models, motions and collision maps of the sample disc, written by the k5w tools from the
# descriptions in disc/models/ into PSP_GAME/USRDIR/data/model/.
set(quj_model_dir PSP_GAME/USRDIR/data/model)
set(quj_model_outputs)
foreach(item
    "k5wmodel;ground.mdl;ground.k5r" "k5wcollision;ground.col;ground.k5c"
    "k5wmodel;box.mdl;box.k5r" "k5wcollision;box.col;box.k5c"
    "k5wmodel;figure.mdl;figure.k5r" "k5wmotion;walk.mot;walk.k5m")
  list(GET item 0 tool)
  list(GET item 1 src)
  list(GET item 2 out)
  set(out_path ${QUJ_DISC_STAGE}/${quj_model_dir}/${out})
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/${quj_model_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND $<TARGET_FILE:${tool}> ${CMAKE_CURRENT_SOURCE_DIR}/models/${src} ${out_path}
    DEPENDS ${tool} ${CMAKE_CURRENT_SOURCE_DIR}/models/${src}
    COMMENT "Writing ${quj_model_dir}/${out}")
  list(APPEND quj_model_outputs ${out_path})
endforeach()
set_property(GLOBAL APPEND PROPERTY QUJ_DISC_GENERATED ${quj_model_outputs})
add_custom_target(disc_models ALL DEPENDS ${quj_model_outputs})
