# Link options of the WebAssembly build (Debian's emscripten).
#
# Everything is compiled with C++ exceptions: the program ends through one.
# They are emscripten's JavaScript-assisted ones, not WebAssembly's own:
# with WebAssembly's own (-fwasm-exceptions, which call no JavaScript to
# catch one and so are faster), WebKit 2.50, Safari's engine, traps with
# "Out of bounds call_indirect" on an error raised through a virtual call
# (the error report of a colour beyond 31), where Chromium and Firefox run it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The program pauses at a key wait as a coroutine. This C++ library has the
# coroutine types under std::experimental only, which its compiler warns of.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# A program the page starts: a factory function (createSweethearometer) that
# the page calls once per run; the page resumes it when a key comes.
# A failed allocation returns null, so it ends as std::bad_alloc, and memory
# does not grow, so an absurd request fails as it does natively. The small
# allocator: the program allocates little, and the page loads every byte.
function(sweet_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createSweethearometer
    -sABORTING_MALLOC=0 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16MB -sMALLOC=emmalloc)
endfunction()

# A unit test run under node. The .wasm goes inside the .js: the node here
# has fetch, which the generated loader then tries on a file path, and fails.
function(sweet_node_test target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
endfunction()
