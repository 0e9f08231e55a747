# Writes a C++ source that compiles a file into the module and registers it by name.
# cmake -DINPUT=<file> -DOUTPUT=<source> -DNAME=<registered name> -DSYMBOL=<identifier> -P
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${NAME}; do not edit.
#include \"pitch/framework/TnResources.h\"

namespace
{
const unsigned char ${SYMBOL}Data[] = {
    ${bytes}0x00};
const TnEmbeddedFile ${SYMBOL}File = {\"${NAME}\", ${size}, ${SYMBOL}Data};
const TnEmbeddedFileRegistration ${SYMBOL}Registration(&${SYMBOL}File);
} // namespace
")
