# Link options of the WebAssembly build (Debian's emscripten).
#
# Everything is compiled with C++ exceptions: the program ends through one.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# A program the page starts: a factory function (createSweethearometer) that
# the page calls once per run, the key wait able to pause the module while
# the browser goes on (Asyncify, with room for the frames below the wait).
# A failed allocation returns null, so it ends as std::bad_alloc, and memory
# does not grow, so an absurd request fails as it does natively.
function(sweet_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createSweethearometer
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sABORTING_MALLOC=0 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16MB)
endfunction()

# A unit test run under node. The .wasm goes inside the .js: the node here
# has fetch, which the generated loader then tries on a file path, and fails.
function(sweet_node_test target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
endfunction()
