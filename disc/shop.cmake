# The shop of map 22: the shop resident's script (data/script/daisy.scb), assembled by quj_scbasm from
# disc/shop/daisy.txt, and the item icon sheet of the items the sample shops sell
# (data/window/2d/itemicon/i001.gim, from disc/pictures/itemicon-i001.png).
set(quj_shop_script ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script/daisy.scb)
file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/script)
add_custom_command(OUTPUT ${quj_shop_script}
  COMMAND quj_scbasm asm ${CMAKE_CURRENT_SOURCE_DIR}/shop/daisy.txt ${quj_shop_script}
  DEPENDS quj_scbasm ${CMAKE_CURRENT_SOURCE_DIR}/shop/daisy.txt
  COMMENT "Assembling the shop script daisy.scb"
  VERBATIM)
set(quj_item_icons ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/window/2d/itemicon/i001.gim)
file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/window/2d/itemicon)
add_custom_command(OUTPUT ${quj_item_icons}
  COMMAND picwrite gim --layout t8 -o ${quj_item_icons} ${CMAKE_CURRENT_SOURCE_DIR}/pictures/itemicon-i001.png
  DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/pictures/itemicon-i001.png
  COMMENT "Writing itemicon/i001.gim"
  VERBATIM)
quj_disc_generated(${quj_shop_script} ${quj_item_icons})
add_custom_target(disc_shop ALL DEPENDS ${quj_shop_script} ${quj_item_icons})
