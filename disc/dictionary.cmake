# The kana-kanji dictionaries (PSP_GAME/USRDIR/gxodata/dic/wnndic.stm and wnndic.fzk), written by
# quj_kkdic from Debian's SKK dictionary (package skkdic). The stem dictionary keeps to the size the
# console's heap layout allows for it.
set(quj_skk_dictionary /usr/share/skk/SKK-JISYO.L)
if(NOT EXISTS ${quj_skk_dictionary})
  message(FATAL_ERROR "The kana-kanji dictionaries need ${quj_skk_dictionary} (Debian package skkdic)")
endif()
set(quj_dic_dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/gxodata/dic)
set(quj_dic_outputs ${quj_dic_dir}/wnndic.stm ${quj_dic_dir}/wnndic.fzk)
file(MAKE_DIRECTORY ${quj_dic_dir})
add_custom_command(OUTPUT ${quj_dic_outputs}
  COMMAND quj_kkdic --skk ${quj_skk_dictionary} --out-dir ${quj_dic_dir} --max-candidates 6
          --max-reading-chars 6 --budget 515840
  DEPENDS quj_kkdic ${quj_skk_dictionary}
  COMMENT "Writing the kana-kanji dictionaries"
  VERBATIM)
quj_disc_generated(${quj_dic_outputs})
add_custom_target(disc_dictionary ALL DEPENDS ${quj_dic_outputs})
