# Pictures of the sample disc, written by picwrite from the PNG sources in disc/pictures/ into the
# staged tree: source, path on the disc, format, picwrite options.
set(quj_picture_outputs)
# The diary, newspaper, star panel and jigsaw pictures (disc/pictures/make_diary.py); one star sky
# serves every panel and one island every jigsaw, and the jigsaw's completion picture is the shared
# badge picture (the jigsaw registers it under the shared picture's tag, so the shared one shows).
# Their fields are joined with "|". The shared window pictures sp_elmnt and window45 (the badge and
# the exams' stamps, disc/pictures/make_window45.py) are written with sixteen colours: they share their
# memory section with the other window pictures, the loading picture and the item icons. The diary's
# notebook finds no room there: the diary registers it in the island map's section at every field start.
# The co-op start and end banners (window49, disc/pictures/make_window49.py) are registered while shown.
set(quj_window_picture_items
    "notebook.png|PSP_GAME/USRDIR/data/window/2d/notebook.gim|gim|--layout t4"
    "sp_elmnt.png|PSP_GAME/USRDIR/data/window/2d/sp_elmnt.gim|gim|--layout t4"
    "window45.png|PSP_GAME/USRDIR/data/window/2d/window45.gim|gim|--layout t4"
    "window45.png|PSP_GAME/USRDIR/data/jigsaw/window45.gim|gim|--layout t4"
    "window49.png|PSP_GAME/USRDIR/data/window/2d/window49.gim|gim|--layout t4"
    "newsppr.png|PSP_GAME/USRDIR/data/window/2d/newsppr.gim|gim|--layout t4"
    "jigsaw_sheet.png|PSP_GAME/USRDIR/data/jigsaw/window30.gim|gim|--layout t4")
# The terms of use's four rule pictures (disc/pictures/make_rules.py).
foreach(n RANGE 1 4)
  list(APPEND quj_window_picture_items "rule${n}.png|PSP_GAME/USRDIR/data/window/2d/rule${n}.gim|gim|--layout t4")
endforeach()
foreach(stem ari tau gem cnc leo vir lib sco sgr cap aqr psc lyr aql ori umi uma cru cas and peg cmi mon lep cyg)
  foreach(kind a b)
    list(APPEND quj_window_picture_items
         "starpanel_${kind}.png|PSP_GAME/USRDIR/data/window/2d/starpnl/${stem}_${kind}.gim|gim|--layout t4")
  endforeach()
endforeach()
foreach(n RANGE 200 224)
  list(APPEND quj_window_picture_items "jigsaw_picture.png|PSP_GAME/USRDIR/data/jigsaw/icon${n}.gim|gim|--layout t4")
endforeach()
# The island map's 25 stages: a stage whose open areas are those of the stage before shows the same
# pair of pictures (disc/pictures/make_islandmap.py draws the others).
set(quj_island_drawn 00 01 02 03 06 07 08 09 13 14 16 17 18 19 20 21 23 24)
foreach(stage RANGE 0 24)
  if(stage LESS 10)
    set(stage "0${stage}")
  endif()
  if(stage IN_LIST quj_island_drawn)
    set(drawn ${stage})
  endif()
  foreach(part a b)
    list(APPEND quj_window_picture_items
         "map${drawn}${part}.png|PSP_GAME/USRDIR/data/window/2d/map/map${stage}${part}.gim|gim|--layout t8")
  endforeach()
endforeach()
foreach(item ${quj_window_picture_items}
    "effect.png;PSP_GAME/USRDIR/data/2deffect/effect.gim;gim;--layout t8"
    "scope.png;PSP_GAME/USRDIR/data/2deffect/scope.gim;gim;--layout t4"
    "hair.png;PSP_GAME/USRDIR/data/2deffect/hair.gim;gim;--layout t8"
    "e003_t01.png;PSP_GAME/USRDIR/data/2deffect/e003_t01.gim;gim;--layout t8"
    "icon000.png;PSP_GAME/USRDIR/data/window/2d/icon000.gim;gim;--layout t8"
    "kb_elmnt.png;PSP_GAME/USRDIR/data/window/2d/kb_elmnt.gim;gim;--layout t4"
    "windows.png;PSP_GAME/USRDIR/data/window/2d/windows.gim;gim;--layout t4"
    "ftwin.png;PSP_GAME/USRDIR/data/window/2d/ftwin.gim;gim;--layout t4"
    "unchiku.png;PSP_GAME/USRDIR/data/window/2d/unchiku.gim;gim;--layout t4"
    "counter.png;PSP_GAME/USRDIR/data/window/2d/counter.gim;gim;--layout t4"
    "progress.png;PSP_GAME/USRDIR/data/window/2d/progress.gim;gim;--layout t4"
    "bro_kb.png;PSP_GAME/USRDIR/data/window/2d/bro_kb.gim;gim;--layout t4"
    "window70.png;PSP_GAME/USRDIR/data/window/2d/window70.gim;gim;--layout t8"
    "window71.png;PSP_GAME/USRDIR/data/window/2d/window71.gim;gim;--layout t8"
    "window72.png;PSP_GAME/USRDIR/data/window/2d/window72.gim;gim;--layout t4"
    "colchart.png;PSP_GAME/USRDIR/data/window/2d/psytest/colchart.gim;gim;--layout t4"
    "psytest1.png;PSP_GAME/USRDIR/data/window/2d/psytest/pic1.gim;gim;--layout t4"
    "psytest2.png;PSP_GAME/USRDIR/data/window/2d/psytest/pic2.gim;gim;--layout t4"
    "psytest3.png;PSP_GAME/USRDIR/data/window/2d/psytest/pic3.gim;gim;--layout t4"
    "cw_elmnt.png;PSP_GAME/USRDIR/data/window/2d/cw_elmnt.gim;gim;--layout t4"
    "netmap.png;PSP_GAME/USRDIR/data/window/2d/map/netmap.gim;gim;--layout t8"
    "tarot1.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic1.gim;gim;--layout t8"
    "tarot2.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic2.gim;gim;--layout t8"
    "tarot3.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic3.gim;gim;--layout t8"
    "tarot4.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic4.gim;gim;--layout t8"
    "tarot5.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic5.gim;gim;--layout t8"
    "tarot6.png;PSP_GAME/USRDIR/data/window/2d/tcilust/pic6.gim;gim;--layout t8"
    "title.png;PSP_GAME/USRDIR/data/title/title.gim;gim;--layout t8"
    "tqalogo.png;PSP_GAME/USRDIR/data/title/tqalogo.gim;gim;--layout t8"
    "vytlogo.png;PSP_GAME/USRDIR/data/title/vytlogo.gim;gim;--layout t8"
    "quorlogo.png;PSP_GAME/USRDIR/data/title/quorlogo.gim;gim;--layout t8")
  string(REPLACE "|" ";" item "${item}")
  list(GET item 0 src)
  list(GET item 1 out)
  list(GET item 2 format)
  list(GET item 3 options)
  separate_arguments(options)
  set(out_path ${QUJ_DISC_STAGE}/${out})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND picwrite ${format} ${options} -o ${out_path} ${CMAKE_CURRENT_SOURCE_DIR}/pictures/${src}
    DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/pictures/${src}
    COMMENT "Writing ${out}"
    VERBATIM)
  list(APPEND quj_picture_outputs ${out_path})
endforeach()
quj_disc_generated(${quj_picture_outputs})
add_custom_target(disc_pictures ALL DEPENDS ${quj_picture_outputs})
