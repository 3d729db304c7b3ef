# Event scripts of the sample disc, assembled by tools/scbasm from disc/script/NAME.txt into
# PSP_GAME/USRDIR/data/script/NAME.scb (the name is the script's name in the script name table).
set(quj_script_outputs)
file(GLOB quj_script_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/script/*.txt)
foreach(src IN LISTS quj_script_sources)
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script/${name}.scb)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:quj_scbasm> asm ${src} ${out}
    DEPENDS quj_scbasm ${src}
    COMMENT "Writing the script ${name}.scb"
    VERBATIM)
  list(APPEND quj_script_outputs ${out})
endforeach()
quj_disc_generated(${quj_script_outputs})
add_custom_target(disc_scripts ALL DEPENDS ${quj_script_outputs})
