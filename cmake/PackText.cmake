# Turns a text file into a C++ source that defines quorvel::packedSettingsText().
file(READ ${INPUT} content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <string_view>\nnamespace quorvel {\nstatic const char kSettings[] = {${bytes} '\\0'};\nstd::string_view packedSettingsText() { return {kSettings, sizeof(kSettings) - 1}; }\n}  // namespace quorvel\n")
