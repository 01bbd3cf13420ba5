# Fails when a framework file includes a header of a higher layer, or when
# JSON_DIRS is given, includes the JSON library or the JSON field helpers
# outside those folders (JSON is spoken only where messages are encoded).
# SOURCE_DIR: framework/src. LAYERS: the layers lowest first, separated by
# "|", each a comma-separated list of its folders. JSON_DIRS: a
# comma-separated list of folders.
cmake_minimum_required(VERSION 3.20)
# Relative to where the check runs; a tree that is not there is an error,
# never a pass.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "No source tree at ${SOURCE_DIR}")
endif()
string(REPLACE "|" ";" layers "${LAYERS}")
set(json_rule OFF)
if(DEFINED JSON_DIRS)
  set(json_rule ON)
  string(REPLACE "," ";" json_dirs "${JSON_DIRS}")
endif()

# Every folder that belongs to some layer, and the rank of its layer.
set(rank 0)
set(known_dirs "")
foreach(layer ${layers})
  string(REPLACE "," ";" dirs "${layer}")
  foreach(dir ${dirs})
    set(rank_of_${dir} ${rank})
    list(APPEND known_dirs ${dir})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(violations "")
file(GLOB top_dirs RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(dir ${top_dirs})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${dir})
    continue()
  endif()
  if(NOT dir IN_LIST known_dirs)
    string(APPEND violations "\n  src/${dir}/ belongs to no layer (add it to framework/CMakeLists.txt)")
    continue()
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.cc ${SOURCE_DIR}/${dir}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"/]+)/.*" "\\1" target "${line}")
      if(target STREQUAL "include" OR NOT DEFINED rank_of_${target})
        continue()  # the public interface, or a library's own headers
      endif()
      if(rank_of_${target} GREATER rank_of_${dir})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        string(APPEND violations "\n  src/${name}: ${line} (layer of ${target}/ is above that of ${dir}/)")
      endif()
    endforeach()
    if(json_rule AND NOT dir IN_LIST json_dirs)
      file(STRINGS ${file} json_includes REGEX
           "^[ \t]*#[ \t]*include[ \t]*[<\"](nlohmann/|devtools/json_fields\\.h)")
      foreach(line ${json_includes})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        string(APPEND violations "\n  src/${name}: ${line} (JSON belongs in the folders that encode messages, not in ${dir}/)")
      endforeach()
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Framework includes out of place:${violations}")
endif()
