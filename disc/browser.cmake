# The online task's pictures (disc/browser/, written by make_browser.py): the browser's frame buffer
# picture data/browser/sample.gim (512 x 512, 16-bit; netquj registers it twice, once per buffer) and the
# pointer data/browser/cur.gim. The frameset error page data/browser/error_f.htm is a plain file of
# disc/root/.
set(quj_browser_outputs)
foreach(name sample cur)
  set(out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/browser/${name}.gim)
  file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/browser)
  add_custom_command(OUTPUT ${out}
    COMMAND picwrite gim --layout 5551 -o ${out} ${CMAKE_CURRENT_SOURCE_DIR}/browser/${name}.png
    DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/browser/${name}.png
    COMMENT "Writing data/browser/${name}.gim"
    VERBATIM)
  list(APPEND quj_browser_outputs ${out})
endforeach()
quj_disc_generated(${quj_browser_outputs})
add_custom_target(disc_browser ALL DEPENDS ${quj_browser_outputs})
