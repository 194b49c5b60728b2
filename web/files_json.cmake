# Writes files.json beside the page: for each file it downloads, the byte size (for its progress bar)
# and a content hash it asks with, so a browser never runs a cached program of another build.
# cmake -DDIR=<build folder> -P files_json.cmake
set(entries "")
foreach(name zentrilo.wasm zentrilo.data zentrilo.js)
  file(SIZE "${DIR}/${name}" bytes)
  file(SHA256 "${DIR}/${name}" hash)
  string(SUBSTRING "${hash}" 0 16 hash)
  list(APPEND entries "\"${name}\": {\"bytes\": ${bytes}, \"hash\": \"${hash}\"}")
endforeach()
list(JOIN entries ", " body)
file(WRITE "${DIR}/files.json" "{${body}}\n")
