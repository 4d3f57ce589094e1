# The shared Wine prefix, with its virtual desktop and font settings
# (tools/wine-prefix; made anew when wine32 came after it).
"$repo/tools/wine-prefix" create
