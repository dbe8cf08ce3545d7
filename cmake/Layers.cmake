# The program is built in layers, each a library that uses only the layers
# below it:
#
#   sifteron_base      base/      byte and text routines, hash indexes, compiler specifics
#   sifteron_app       app/       settings store, INI files, shared routines, platform wrappers
#   sifteron_trace     optimize/  reading a trace: line cutting, grammar, scanning, patterns, files
#   sifteron_analysis  analysis/  the business-function and SQL analyses and their reports
#   sifteron_optimize  optimize/  the run that drives them, call tracking, the run set-up
#   sifteron_client    client/    the client's jde.ini debug switch and trace housekeeping
#   front ends         cli/, desktop/
#
# sifteron_check_layers() reads every source and header of every layer and
# stops the configuration when a file includes a header of a layer that its
# own does not use, so that no circle between layers can build.

add_library(sifteron_warnings INTERFACE)
target_compile_options(sifteron_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

# sifteron_layer(<target> USES <layers below> SOURCES <files, headers too>)
# Every header of a layer is listed, so that the check knows its owner.
function(sifteron_layer target)
  cmake_parse_arguments(LAYER "" "" "USES;SOURCES" ${ARGN})
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${LAYER_USES} PRIVATE sifteron_warnings)
  set_property(GLOBAL APPEND PROPERTY SIFTERON_LAYERS ${target})
endfunction()

# A program over the layers: checked like a layer, used by none.
function(sifteron_front_end target)
  set_property(GLOBAL APPEND PROPERTY SIFTERON_LAYERS ${target})
endfunction()

# The layers `target` uses, directly or through another.
function(_sifteron_layers_used target layers result)
  set(found "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link IN_LIST layers AND NOT link IN_LIST found)
        list(APPEND found ${link})
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(sifteron_check_layers)
  get_property(layers GLOBAL PROPERTY SIFTERON_LAYERS)
  foreach(layer IN LISTS layers)
    get_target_property(dir ${layer} SOURCE_DIR)
    get_target_property(sources ${layer} SOURCES)
    set(files_${layer} "")
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      if(relative MATCHES "^\\.\\.")  # generated files
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${relative}" id)
      set(owner_${id} ${layer})
      list(APPEND files_${layer} ${relative})
    endforeach()
  endforeach()

  set(failed FALSE)
  foreach(layer IN LISTS layers)
    _sifteron_layers_used(${layer} "${layers}" used)
    if(layer IN_LIST used)
      message(SEND_ERROR "${layer} uses itself through the layers ${used}: a circle")
      set(failed TRUE)
    endif()
    foreach(file IN LISTS files_${layer})
      file(STRINGS ${PROJECT_SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        string(MAKE_C_IDENTIFIER "${header}" id)
        if(DEFINED owner_${id})
          set(owner ${owner_${id}})
          if(NOT owner STREQUAL layer AND NOT owner IN_LIST used)
            message(SEND_ERROR "${file} (${layer}) includes ${header} of ${owner}, a layer that ${layer} does not use")
            set(failed TRUE)
          endif()
        elseif(header MATCHES "^(base|app|optimize|analysis|client|cli|desktop)/"
               AND NOT header MATCHES "_(win|posix)\\.h$")  # another platform's header
          message(SEND_ERROR "${file} (${layer}) includes ${header}, which no layer of this build lists")
          set(failed TRUE)
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(failed)
    message(FATAL_ERROR "The layers include each other in a way their uses do not allow (see cmake/Layers.cmake).")
  endif()
endfunction()
