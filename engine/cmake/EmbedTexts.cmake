# Writes OUTPUT, a C++ source that holds every TEXT_DIR/<LANGID>.txt as bytes.
file(GLOB files "${TEXT_DIR}/*.txt")
list(SORT files)
set(arrays "")
set(entries "")
foreach(file ${files})
  get_filename_component(name ${file} NAME_WE)
  if(NOT name MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${file}: a text file is named after its LANGID, e.g. 1033.txt")
  endif()
  file(READ ${file} hex HEX)
  if(hex STREQUAL "")
    message(FATAL_ERROR "${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kLanguage${name}[] = {${bytes}};\n")
  string(APPEND entries "    {${name}, kLanguage${name}, sizeof kLanguage${name}},\n")
endforeach()
list(LENGTH files count)
file(WRITE ${OUTPUT}.tmp
  "// Generated from engine/texts by EmbedTexts.cmake; do not edit.\n"
  "#include \"EmbeddedTexts.h\"\n\nnamespace tessel {\nnamespace {\n${arrays}}  // namespace\n\n"
  "const EmbeddedTextFile kEmbeddedTextFiles[] = {\n${entries}};\n"
  "const std::size_t kEmbeddedTextFileCount = ${count};\n\n}  // namespace tessel\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
