# Writes a player's template page with the shared page player script and page
# style put in, the script's file references naming this player (generation
# renames them together with the rest of the page).
# Run with -DPAGE= -DSCRIPT= -DSTYLE= -DNAME= -DOUT=.
file(READ ${PAGE} _page)
file(READ ${SCRIPT} _script)
file(READ ${STYLE} _style)
string(REPLACE "@PLAYER@" "${NAME}" _script "${_script}")
string(REPLACE "@PLAYER_SCRIPT@\n" "${_script}" _page "${_page}")
string(REPLACE "@PAGE_STYLE@\n" "${_style}" _page "${_page}")
file(WRITE ${OUT}.part "${_page}")
file(COPY_FILE ${OUT}.part ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.part)
