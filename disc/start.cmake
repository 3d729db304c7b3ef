# The start-up archives, read by both programs before their first mode (under
# PSP_GAME/USRDIR/data/start/): the sound archive sysvag.cts (CT group 5), the data archives u001.cts and
# u002.cts (group 6) and the texture archives tex1.gma, tex2.gma and u001.gma, whose textures stay
# registered for the whole run. The parts that make sounds and font pages add their entries with
# quj_disc_archive_add; the start-up textures are the pictures of disc/start/ (written by
# disc/start/make_sources.py): the fade and the cursor (tex1.gma, both programs), the window frame
# (tex2.gma) and the loading bar (u001.gma).
foreach(a sysvag.cts u001.cts u002.cts)
  quj_disc_archive(PSP_GAME/USRDIR/data/start/${a} CTS)
endforeach()
foreach(a tex1.gma tex2.gma u001.gma)
  quj_disc_archive(PSP_GAME/USRDIR/data/start/${a} GMA)
endforeach()
foreach(item "tex1.gma;fade;8888" "tex1.gma;cursor;t4" "tex2.gma;frame;t8" "u001.gma;loading;t8")
  list(GET item 0 archive)
  list(GET item 1 name)
  list(GET item 2 layout)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/start/${name}.gim)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/start)
  add_custom_command(OUTPUT ${out}
    COMMAND picwrite gim --layout ${layout} -o ${out} ${CMAKE_CURRENT_SOURCE_DIR}/start/${name}.png
    DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/start/${name}.png
    COMMENT "Writing the start-up texture ${name}.gim"
    VERBATIM)
  quj_disc_archive_add(PSP_GAME/USRDIR/data/start/${archive} ${name}.gim ${out})
endforeach()
