# Warnings every target of ours builds with; third-party headers come in as system includes.
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wsuggest-override -Wconversion -Wnull-dereference
  -Wimplicit-fallthrough -Wno-missing-field-initializers)
# In optimised builds g++ 12 reports null dereferences and overlapping copies on paths its inliner makes up
# inside the standard library (string and vector growth, stream buffers); the checked build keeps both.
target_compile_options(quorvel_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-null-dereference -Wno-restrict>)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_warnings INTERFACE -Werror)
endif()

# quorvel_library(name SOURCES ... DEPS ...): one library per source folder.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE quorvel_warnings ${ARG_PRIVATE_DEPS})
endfunction()
