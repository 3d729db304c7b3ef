# quj_cp932_sources(<target>)
# The target's own .cpp files are compiled from copies whose plain string and character literals are
# CP932 (Shift-JIS) octal escapes (cmake/cp932_literals.py), so game texts are Shift-JIS at run time
# with every compiler while the sources stay UTF-8.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(quj_cp932_sources target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(script ${PROJECT_SOURCE_DIR}/cmake/cp932_literals.py)
  set(out_srcs)
  foreach(src IN LISTS srcs)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(NOT abs MATCHES "\\.cpp$" OR rel MATCHES "^\\.\\.")
      list(APPEND out_srcs ${src})
      continue()
    endif()
    set(copy ${PROJECT_BINARY_DIR}/cp932/${rel})
    get_filename_component(copy_dir ${copy} DIRECTORY)
    file(MAKE_DIRECTORY ${copy_dir})
    add_custom_command(OUTPUT ${copy}
      COMMAND Python3::Interpreter ${script} ${abs} ${copy}
      DEPENDS ${abs} ${script}
      COMMENT "Shift-JIS literals of ${rel}")
    list(APPEND out_srcs ${copy})
    # a source kept out of the target's unity sources stays out as its copy
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      set_source_files_properties(${copy} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${out_srcs})
  # includes relative to the original folder still resolve
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
