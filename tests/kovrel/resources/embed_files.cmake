# Writes HEADER and SOURCE declaring and defining one byte array per file.
# STORED holds "symbol|path|symbol|path|...". Run with cmake -P.

string(REPLACE "|" ";" stored "${STORED}")
list(LENGTH stored count)

set(header "// Generated at build time from the files of the content scheme.\n")
string(APPEND header "#ifndef KOVREL_STORED_CONTENT_H_\n#define KOVREL_STORED_CONTENT_H_\n\n")
string(APPEND header "#include <cstddef>\n\nnamespace client {\nnamespace stored_content {\n\n")
set(source "// Generated at build time from the files of the content scheme.\n")
string(APPEND source "#include \"stored_content.h\"\n\nnamespace client {\nnamespace stored_content {\n\n")

set(index 0)
while(index LESS count)
  list(GET stored ${index} symbol)
  math(EXPR index "${index} + 1")
  list(GET stored ${index} path)
  math(EXPR index "${index} + 1")

  file(SIZE ${path} size)
  file(READ ${path} hex HEX)
  # 0xNN, per byte, 24 bytes per line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")

  get_filename_component(name ${path} NAME)
  string(APPEND header "// ${name}\nextern const unsigned char ${symbol}[];\n")
  string(APPEND header "extern const std::size_t ${symbol}Size;\n\n")
  # One extra zero byte keeps an empty file a valid array; the size excludes it.
  string(APPEND source "const unsigned char ${symbol}[] = {\n${bytes}0x00};\n")
  string(APPEND source "const std::size_t ${symbol}Size = ${size};\n\n")
endwhile()

string(APPEND header "}  // namespace stored_content\n}  // namespace client\n\n#endif  // KOVREL_STORED_CONTENT_H_\n")
string(APPEND source "}  // namespace stored_content\n}  // namespace client\n")

file(WRITE ${HEADER} "${header}")
file(WRITE ${SOURCE} "${source}")
