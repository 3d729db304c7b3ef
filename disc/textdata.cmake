# Text data of the sample disc, written by tools/textdata from the UTF-8 sources here:
# - the crossword puzzle files PSP_GAME/USRDIR/data/cwdat/N.bin from disc/cwdat/N.txt;
# - the trivia texts PSP_GAME/USRDIR/data/unchiku/unchiku.bin from disc/unchiku/unchiku.txt;
# - the fortune grass texts PSP_GAME/USRDIR/data/misctext/uso_data.bin from disc/misctext/uso_data.txt.
set(quj_textdata_outputs)
file(GLOB quj_crosswords CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cwdat/*.txt)
foreach(src IN LISTS quj_crosswords)
  get_filename_component(n ${src} NAME_WE)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/cwdat/${n}.bin)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/cwdat
    COMMAND $<TARGET_FILE:quj_textdata> crossword --out ${out} ${src}
    DEPENDS quj_textdata ${src}
    COMMENT "Writing the crossword ${n}.bin"
    VERBATIM)
  list(APPEND quj_textdata_outputs ${out})
endforeach()
set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/unchiku/unchiku.bin)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/unchiku
  COMMAND $<TARGET_FILE:quj_textdata> trivia --out ${out} ${CMAKE_CURRENT_SOURCE_DIR}/unchiku/unchiku.txt
  DEPENDS quj_textdata ${CMAKE_CURRENT_SOURCE_DIR}/unchiku/unchiku.txt
  COMMENT "Writing the trivia texts unchiku.bin"
  VERBATIM)
list(APPEND quj_textdata_outputs ${out})
set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/misctext/uso_data.bin)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/misctext
  COMMAND $<TARGET_FILE:quj_textdata> grass --out ${out} ${CMAKE_CURRENT_SOURCE_DIR}/misctext/uso_data.txt
  DEPENDS quj_textdata ${CMAKE_CURRENT_SOURCE_DIR}/misctext/uso_data.txt
  COMMENT "Writing the fortune grass texts uso_data.bin"
  VERBATIM)
list(APPEND quj_textdata_outputs ${out})
quj_disc_generated(${quj_textdata_outputs})
add_custom_target(disc_textdata ALL DEPENDS ${quj_textdata_outputs})
