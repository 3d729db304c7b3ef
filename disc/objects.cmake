# The sample disc's 3D objects: the figure's textures and its second motion (waving, to blend with the
# walk), the hill (uneven ground with its collision), written into PSP_GAME/USRDIR/data/model/ beside
# the models of disc/models.cmake, where objects look for the textures their models name. The sheet of
# the 3D sprites and ground shadows is disc/pictures/effect.png (data/2deffect/effect.gim).
# disc/objects/make_sources.py wrote the pictures and hill.obj.
set(quj_object_dir PSP_GAME/USRDIR/data/model)
set(quj_object_outputs)
foreach(item
    "k5wmotion;wave.mot;wave.k5m" "k5wmodel;hill.mdl;hill.k5r" "k5wcollision;hill.col;hill.k5c"
    "picwrite gim --layout 8888;cloth.png;cloth.gim" "picwrite gim --layout 5650;grass.png;grass.gim"
    "picwrite gim --layout 8888;wood.png;wood.gim")
  list(GET item 0 tool)
  list(GET item 1 src)
  list(GET item 2 out)
  separate_arguments(tool)
  list(GET tool 0 exe)
  set(out_path ${QUJ_DISC_STAGE}/${quj_object_dir}/${out})
  set(in_path ${CMAKE_CURRENT_SOURCE_DIR}/objects/${src})
  if(exe STREQUAL "picwrite")
    set(cmd ${tool} -o ${out_path} ${in_path})
  else()
    set(cmd $<TARGET_FILE:${exe}> ${in_path} ${out_path})
  endif()
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/${quj_object_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND ${cmd}
    DEPENDS ${exe} ${in_path} ${CMAKE_CURRENT_SOURCE_DIR}/objects/hill.obj
    COMMENT "Writing ${quj_object_dir}/${out}"
    VERBATIM)
  list(APPEND quj_object_outputs ${out_path})
endforeach()
quj_disc_generated(${quj_object_outputs})
add_custom_target(disc_objects ALL DEPENDS ${quj_object_outputs})
