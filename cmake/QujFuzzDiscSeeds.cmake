# cmake -DSTAGE=<staged disc tree> -DOUT=<seed folder> "-DGLOBS=<glob>;..." -P QujFuzzDiscSeeds.cmake
# Copies the disc files that match the globs (from the disc's root) into the seed folder, each named
# after its path on the disc.
foreach(glob IN LISTS GLOBS)
  file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/${glob})
  foreach(f IN LISTS files)
    string(REPLACE "/" "_" flat "${f}")
    file(COPY_FILE ${STAGE}/${f} ${OUT}/disc_${flat})
  endforeach()
endforeach()
