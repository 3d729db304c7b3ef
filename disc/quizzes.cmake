# The question games of the sample disc: script files PSP_GAME/USRDIR/data/script/NAME.scb assembled by
# tools/scbasm from disc/quizzes/NAME.sca (a quiz, a certification exam, a psychology test, a colour
# therapy and a two-choice quiz with their questions and texts in the data area).
set(quj_quiz_outputs)
file(GLOB quj_quiz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/quizzes/*.sca)
foreach(src IN LISTS quj_quiz_sources)
  get_filename_component(n ${src} NAME_WE)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script/${n}.scb)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script)
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:quj_scbasm> asm ${src} ${out}
    DEPENDS quj_scbasm ${src}
    COMMENT "Assembling the script ${n}.scb"
    VERBATIM)
  list(APPEND quj_quiz_outputs ${out})
endforeach()
quj_disc_generated(${quj_quiz_outputs})
add_custom_target(disc_quizzes ALL DEPENDS ${quj_quiz_outputs})
