# Turns the page template into two C++ string literals, the parts before
# and after the data block, so the program carries the page with it.
# Usage: cmake -DIN=HtmlPage.html -DOUT=HtmlPage.inc -P EmbedPage.cmake
file(READ "${IN}" page)
set(marker "@SHA_DATA@")
string(FIND "${page}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "${IN}: no ${marker} where the data goes")
endif()
string(SUBSTRING "${page}" 0 ${at} head)
string(LENGTH "${marker}" marker_length)
math(EXPR tail_at "${at} + ${marker_length}")
string(SUBSTRING "${page}" ${tail_at} -1 tail)
string(FIND "${page}" ")sha_page\"" clash)
if(NOT clash LESS 0)
  message(FATAL_ERROR "${IN}: holds the literal's closing delimiter")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; edit that file.\n"
  "constexpr char kPageHead[] = R\"sha_page(${head})sha_page\";\n"
  "constexpr char kPageTail[] = R\"sha_page(${tail})sha_page\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
