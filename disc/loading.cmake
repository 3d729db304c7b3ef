# The loading screen's 56 pictures data/title/l01.gim .. l56.gim (four of our own, disc/pictures/
# loading1-4.png written by disc/pictures/make_loading.py, each under 14 of the names) and the cells of
# the rain and snow effects, data/2deffect/weather.gim (disc/pictures/weather.png).
set(quj_loading_outputs)
set(quj_loading_dir ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/title)
foreach(n RANGE 1 56)
  math(EXPR source "(${n} - 1) % 4 + 1")
  if(n LESS 10)
    set(name l0${n}.gim)
  else()
    set(name l${n}.gim)
  endif()
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/pictures/loading${source}.png)
  file(MAKE_DIRECTORY ${quj_loading_dir})
  add_custom_command(OUTPUT ${quj_loading_dir}/${name}
    COMMAND picwrite gim --layout t4 -o ${quj_loading_dir}/${name} ${src}
    DEPENDS picwrite ${src}
    COMMENT "Writing data/title/${name}"
    VERBATIM)
  list(APPEND quj_loading_outputs ${quj_loading_dir}/${name})
endforeach()
set(quj_weather_out ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/2deffect/weather.gim)
file(MAKE_DIRECTORY ${QUJ_DISC_STAGE}/PSP_GAME/USRDIR/data/2deffect)
add_custom_command(OUTPUT ${quj_weather_out}
  COMMAND picwrite gim --layout 4444 -o ${quj_weather_out} ${CMAKE_CURRENT_SOURCE_DIR}/pictures/weather.png
  DEPENDS picwrite ${CMAKE_CURRENT_SOURCE_DIR}/pictures/weather.png
  COMMENT "Writing data/2deffect/weather.gim"
  VERBATIM)
list(APPEND quj_loading_outputs ${quj_weather_out})
quj_disc_generated(${quj_loading_outputs})
add_custom_target(disc_loading ALL DEPENDS ${quj_loading_outputs})
