# The layers of the product, each a folder with its own libraries, and which
# layers each may use. Declared once, lower layers first:
#
#   sweet_layer(FOLDER [USES FOLDER...] [IMPLEMENTS FOLDER] [ONLY_ON PLATFORM...])
#
# A layer may include from and link against the layers it USES and, through
# them, everything those may use; nothing else. A binding IMPLEMENTS the seam
# a layer below it declares (console/console_binding.hpp): whoever uses the
# seam links the binding of its platform, and includes nothing of it. A layer may only use layers
# declared before it, so no two layers ever depend on each other. ONLY_ON
# names the platforms (posix, windows, web) whose builds hold the layer;
# without it every build does. Every layer is in the map whatever the build,
# so the check of the includes covers the other platforms' folders too.
#
# sweet_finish_layers() then checks the link lines of the layers' targets
# against the map and writes the map to layers.map in the build folder, one
# line a layer: "FOLDER: FOLDERS IT MAY INCLUDE FROM". tests/layers_check.sh
# reads it. SWEET_PRODUCT_FOLDERS lists the folders this build holds.

if(EMSCRIPTEN)
  set(SWEET_PLATFORM web)
elseif(WIN32)
  set(SWEET_PLATFORM windows)
else()
  set(SWEET_PLATFORM posix)
endif()

function(sweet_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "IMPLEMENTS" "USES;ONLY_ON")
  if(layer_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sweet_layer(${folder}): unknown arguments ${layer_UNPARSED_ARGUMENTS}")
  endif()
  get_property(declared GLOBAL PROPERTY SWEET_LAYERS)
  if(folder IN_LIST declared)
    message(FATAL_ERROR "sweet_layer(${folder}): declared twice")
  endif()
  foreach(platform IN LISTS layer_ONLY_ON)
    if(NOT platform MATCHES "^(posix|windows|web)$")
      message(FATAL_ERROR "sweet_layer(${folder}): no platform '${platform}' (posix, windows, web)")
    endif()
  endforeach()

  # What the layer may reach: the layers it uses and all they may reach.
  set(reach "")
  foreach(used IN LISTS layer_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "sweet_layer(${folder}): uses ${used}, which is not declared before it")
    endif()
    get_property(used_reach GLOBAL PROPERTY "SWEET_LAYER_REACH_${used}")
    list(APPEND reach ${used} ${used_reach})
  endforeach()
  if(layer_IMPLEMENTS AND NOT layer_IMPLEMENTS IN_LIST layer_USES)
    message(FATAL_ERROR "sweet_layer(${folder}): implements ${layer_IMPLEMENTS}, which it does not use")
  endif()
  set_property(GLOBAL PROPERTY "SWEET_LAYER_IMPLEMENTS_${folder}" ${layer_IMPLEMENTS})
  list(REMOVE_DUPLICATES reach)
  list(SORT reach)
  set_property(GLOBAL APPEND PROPERTY SWEET_LAYERS ${folder})
  set_property(GLOBAL PROPERTY "SWEET_LAYER_REACH_${folder}" ${reach})

  if(NOT layer_ONLY_ON OR SWEET_PLATFORM IN_LIST layer_ONLY_ON)
    set_property(GLOBAL APPEND PROPERTY SWEET_PRODUCT_FOLDERS ${folder})
    add_subdirectory(${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_BINARY_DIR}/${folder})
  endif()
endfunction()

# The layer folder a target is defined in, or "" for a target of no layer.
function(sweet_layer_of target out)
  get_property(folders GLOBAL PROPERTY SWEET_PRODUCT_FOLDERS)
  set(found "")
  foreach(folder IN LISTS folders)
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    if(target IN_LIST targets)
      set(found ${folder})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(sweet_finish_layers)
  get_property(folders GLOBAL PROPERTY SWEET_PRODUCT_FOLDERS)
  foreach(folder IN LISTS folders)
    get_property(reach GLOBAL PROPERTY "SWEET_LAYER_REACH_${folder}")
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(linked ${target} LINK_LIBRARIES)
      if(NOT linked)
        continue()
      endif()
      foreach(library IN LISTS linked)
        if(NOT TARGET ${library})
          continue()
        endif()
        sweet_layer_of(${library} from)
        if(from)
          # A binding's library counts as its seam's.
          get_property(seam GLOBAL PROPERTY "SWEET_LAYER_IMPLEMENTS_${from}")
          if(seam AND NOT from STREQUAL folder)
            set(from ${seam})
          endif()
        endif()
        if(from AND NOT from STREQUAL folder AND NOT from IN_LIST reach)
          message(FATAL_ERROR "${target} (${folder}) links ${library} of ${from}, a layer ${folder} may not use")
        endif()
      endforeach()
    endforeach()
  endforeach()

  get_property(declared GLOBAL PROPERTY SWEET_LAYERS)
  set(map "")
  foreach(folder IN LISTS declared)
    get_property(reach GLOBAL PROPERTY "SWEET_LAYER_REACH_${folder}")
    list(JOIN reach " " reach_words)
    string(APPEND map "${folder}: ${reach_words}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/layers.map CONTENT "${map}")
  set(SWEET_PRODUCT_FOLDERS ${folders} PARENT_SCOPE)
endfunction()
