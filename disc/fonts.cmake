# The font pages of the start-up data (PSP_GAME/USRDIR/data/start/font1.gim .. font7.gim, fontA.gim),
# drawn by quj_fontpages from Debian's unifont (its Japanese glyph file).
set(quj_font_hex /usr/share/unifont/unifont_jp.hex)
if(NOT EXISTS ${quj_font_hex})
  message(FATAL_ERROR "The font pages need ${quj_font_hex} (Debian package unifont)")
endif()
set(quj_font_dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/start)
set(quj_font_outputs)
foreach(n 1 2 3 4 5 6 7 A)
  list(APPEND quj_font_outputs ${quj_font_dir}/font${n}.gim)
endforeach()
file(MAKE_DIRECTORY ${quj_font_dir})
add_custom_command(OUTPUT ${quj_font_outputs}
  COMMAND quj_fontpages --font ${quj_font_hex} --out-dir ${quj_font_dir}
  DEPENDS quj_fontpages ${quj_font_hex}
  COMMENT "Drawing the font pages"
  VERBATIM)
quj_disc_generated(${quj_font_outputs})
add_custom_target(disc_fonts ALL DEPENDS ${quj_font_outputs})
