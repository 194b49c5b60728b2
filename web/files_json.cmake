# Writes files.json beside the page: the byte size of each file it downloads, for its progress bar.
# cmake -DDIR=<build folder> -P files_json.cmake
set(entries "")
foreach(name zentrilo.wasm zentrilo.data)
  file(SIZE "${DIR}/${name}" bytes)
  list(APPEND entries "\"${name}\": ${bytes}")
endforeach()
list(JOIN entries ", " body)
file(WRITE "${DIR}/files.json" "{${body}}\n")
