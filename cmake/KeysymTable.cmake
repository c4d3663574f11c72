# Writes the Unicode character of each legacy X keysym (Cyrillic, Greek,
# Latin-2 and the other pre-Unicode sets), read from Xlib's own keysym list,
# as "{keysym, code point}," lines for src/platform to include.
function(orvella_generate_keysym_table output)
    find_file(ORVELLA_KEYSYMDEF X11/keysymdef.h HINTS ${X11_INCLUDE_DIRS} REQUIRED)
    set(pattern "^#define XK_[A-Za-z0-9_]+ +0x([0-9a-fA-F]+) +/\\* ?\\(?U\\+([0-9A-Fa-f]+)")
    file(STRINGS ${ORVELLA_KEYSYMDEF} lines REGEX "${pattern}")
    set(entries "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "${pattern}" found "${line}")
        set(keysym ${CMAKE_MATCH_1})
        set(codepoint ${CMAKE_MATCH_2})
        string(LENGTH "${keysym}" digits)
        # Latin-1 keysyms are their own code points and Unicode keysyms carry
        # theirs; only the four-digit legacy ones need the table.
        if(digits EQUAL 4)
            string(APPEND entries "{0x${keysym}, 0x${codepoint}},\n")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${output} CONTENT "${entries}" @ONLY)
endfunction()
