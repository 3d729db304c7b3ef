# Text data of the sample disc, written by tools/textdata from the UTF-8 sources here:
# - the crossword puzzle files PSP_GAME/USRDIR/data/cwdat/N.bin from disc/cwdat/N.txt;
# - the trivia texts PSP_GAME/USRDIR/data/unchiku/unchiku.bin from disc/unchiku/unchiku.txt;
# - the fortune grass texts PSP_GAME/USRDIR/data/misctext/uso_data.bin from disc/misctext/uso_data.txt;
# - the newspaper months PSP_GAME/USRDIR/data/newsppr/MON.bin from disc/newsppr/MON.txt;
# - the bottle mail's fixed phrases PSP_GAME/USRDIR/data/bottmail/teikei.bin from disc/bottmail/teikei.txt
#   (text chunks, as the trivia).
set(quj_textdata_outputs)
# One file of the disc, PSP_GAME/USRDIR/data/<dir>/<name>, written by `quj_textdata <kind>` from src.
function(quj_textdata_file kind src dir name)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${dir}/${name})
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/${dir})
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:quj_textdata> ${kind} --out ${out} ${src}
    DEPENDS quj_textdata ${src}
    COMMENT "Writing the ${kind} file ${dir}/${name}"
    VERBATIM)
  set(quj_textdata_outputs ${quj_textdata_outputs} ${out} PARENT_SCOPE)
endfunction()
file(GLOB quj_crosswords CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cwdat/*.txt)
foreach(src IN LISTS quj_crosswords)
  get_filename_component(n ${src} NAME_WE)
  quj_textdata_file(crossword ${src} cwdat ${n}.bin)
endforeach()
quj_textdata_file(trivia ${CMAKE_CURRENT_SOURCE_DIR}/unchiku/unchiku.txt unchiku unchiku.bin)
quj_textdata_file(trivia ${CMAKE_CURRENT_SOURCE_DIR}/bottmail/teikei.txt bottmail teikei.bin)
quj_textdata_file(grass ${CMAKE_CURRENT_SOURCE_DIR}/misctext/uso_data.txt misctext uso_data.bin)
file(GLOB quj_newspapers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/newsppr/*.txt)
foreach(src IN LISTS quj_newspapers)
  get_filename_component(n ${src} NAME_WE)
  quj_textdata_file(newspaper ${src} newsppr ${n}.bin)
endforeach()
quj_disc_generated(${quj_textdata_outputs})
add_custom_target(disc_textdata ALL DEPENDS ${quj_textdata_outputs})
