# Sound effects and music of the sample disc, synthesised by the sound tools (tools/sound):
# - the effects of disc/sounds/effects.tsv as VAG files: the field's fixed sounds in the start-up
#   sound archive sysvag.cts (served from memory for the whole run), the ambience and the residents'
#   voices under PSP_GAME/USRDIR/data/sound/;
# - the music as Ogg Vorbis streams in ".at3" files: the title's piece and the field's pieces.
set(quj_sound_dir PSP_GAME/USRDIR/data/sound)
set(quj_sound_work ${CMAKE_CURRENT_BINARY_DIR}/sounds)
set(quj_sound_outputs)
set(quj_sound_list ${CMAKE_CURRENT_SOURCE_DIR}/sounds/effects.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quj_sound_list})
file(STRINGS ${quj_sound_list} quj_sound_rows REGEX "^[^#]")
foreach(row IN LISTS quj_sound_rows)
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 code)
  list(GET fields 1 where)
  list(GET fields 2 loop)
  list(GET fields 3 recipe)
  set(loop_arg)
  if(loop)
    set(loop_arg --loop)
  endif()
  if(where STREQUAL "sysvag")
    set(out_path ${quj_sound_work}/se_${code}.vag)
    set(out_dir ${quj_sound_work})
    quj_disc_archive_add(PSP_GAME/USRDIR/data/start/sysvag.cts se_${code}.vag ${out_path})
  else()
    set(out_path ${QUJ_DISC_STAGE}/${quj_sound_dir}/se_${code}.vag)
    set(out_dir ${QUJ_DISC_STAGE}/${quj_sound_dir})
    list(APPEND quj_sound_outputs ${out_path})
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND $<TARGET_FILE:quj_vagenc> --synth "${recipe}" ${loop_arg} --name se_${code} --out ${out_path}
    DEPENDS quj_vagenc ${quj_sound_list}
    VERBATIM)
endforeach()

# Music: title, then the field's pieces bg01-bg15 (file|seed|key|tempo|minor or not).
set(quj_music
    "PSP_GAME/USRDIR/data/title/titlbgm.at3|1|60|96|0"
    "${quj_sound_dir}/bg01.at3|2|62|90|0"   "${quj_sound_dir}/bg02.at3|3|57|70|1"
    "${quj_sound_dir}/bg03.at3|4|64|84|0"   "${quj_sound_dir}/bg04.at3|5|60|110|0"
    "${quj_sound_dir}/bg05.at3|6|55|72|1"   "${quj_sound_dir}/bg06.at3|7|67|120|0"
    "${quj_sound_dir}/bg07.at3|8|59|100|1"  "${quj_sound_dir}/bg08.at3|9|53|80|1"
    "${quj_sound_dir}/bg09.at3|10|65|104|0" "${quj_sound_dir}/bg10.at3|11|50|76|1"
    "${quj_sound_dir}/bg11.at3|12|62|132|0" "${quj_sound_dir}/bg12.at3|13|57|88|0"
    "${quj_sound_dir}/bg13.at3|14|52|68|1"  "${quj_sound_dir}/bg14.at3|15|64|116|0"
    "${quj_sound_dir}/bg15.at3|16|60|92|0")
foreach(entry IN LISTS quj_music)
  string(REPLACE "|" ";" piece "${entry}")
  list(GET piece 0 file)
  list(GET piece 1 seed)
  list(GET piece 2 key)
  list(GET piece 3 tempo)
  list(GET piece 4 minor)
  set(minor_arg)
  if(minor)
    set(minor_arg --minor)
  endif()
  set(out_path ${QUJ_DISC_STAGE}/${file})
  get_filename_component(out_dir ${out_path} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(OUTPUT ${out_path}
    COMMAND $<TARGET_FILE:quj_musicmake> --seconds 8 --seed ${seed} --key ${key} --tempo ${tempo} ${minor_arg}
            --out ${out_path}
    DEPENDS quj_musicmake
    VERBATIM)
  list(APPEND quj_sound_outputs ${out_path})
endforeach()
set_property(GLOBAL APPEND PROPERTY QUJ_DISC_GENERATED ${quj_sound_outputs})
