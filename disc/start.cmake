# The start-up archives, read by both programs before their first mode (under
# PSP_GAME/USRDIR/data/start/): the sound archive sysvag.cts (CT group 5), the data archives u001.cts and
# u002.cts (group 6) and the texture archives tex1.gma, tex2.gma and u001.gma. They start empty; the
# parts that make sounds, font pages and start-up pictures add their entries with quj_disc_archive_add.
foreach(a sysvag.cts u001.cts u002.cts)
  quj_disc_archive(PSP_GAME/USRDIR/data/start/${a} CTS)
endforeach()
foreach(a tex1.gma tex2.gma u001.gma)
  quj_disc_archive(PSP_GAME/USRDIR/data/start/${a} GMA)
endforeach()
