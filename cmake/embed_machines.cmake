# cmake -DOUTPUT=file.cpp -P embed_machines.cmake NN-name.json...
# Writes BuiltinMachines() with the contents of the files, in the order of NN.
cmake_minimum_required(VERSION 3.25)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  endif()
endforeach()
set(files "")
if(first LESS_EQUAL last)
  foreach(i RANGE ${first} ${last})
    list(APPEND files "${CMAKE_ARGV${i}}")
  endforeach()
endif()
list(SORT files COMPARE NATURAL)
if(NOT files)
  message(FATAL_ERROR "no built-in machine given")
endif()

set(delimiter "json")
set(entries "")
set(names "")
foreach(file IN LISTS files)
  get_filename_component(base ${file} NAME)
  if(NOT base MATCHES "^[0-9]+-([a-z0-9][a-z0-9-]*)\\.json$")
    message(FATAL_ERROR "${file}: a built-in machine file is named NN-name.json, name in a-z, 0-9 and -")
  endif()
  set(name ${CMAKE_MATCH_1})
  if(name IN_LIST names)
    message(FATAL_ERROR "${file}: a second built-in machine named ${name}")
  endif()
  list(APPEND names ${name})
  file(READ ${file} text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file}: holds )${delimiter}\", which ends the embedded text")
  endif()
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()

set(source "// Generated from the built-in machine files (machines/sim/builtin); edit those.
#include \"machines/sim/builtin_machines.h\"

namespace sim {

namespace {

constexpr BuiltinMachine kMachines[] = {
${entries}};

}  // namespace

std::span<const BuiltinMachine> BuiltinMachines() { return kMachines; }

}  // namespace sim
")
file(WRITE ${OUTPUT} "${source}")
