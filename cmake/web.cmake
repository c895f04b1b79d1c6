# Link options of the WebAssembly build (Debian's emscripten).
#
# Everything is compiled with C++ exceptions: the program ends through one.
# They are WebAssembly's own, which catch and unwind within the module: with
# emscripten's JavaScript-assisted ones every call that may throw goes out to
# JavaScript and back, slower on every key and a larger .wasm.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The program pauses at a key wait as a coroutine. This C++ library has the
# coroutine types under std::experimental only, which its compiler warns of.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# A program the page starts: a factory function (createSweethearometer) that
# the page calls once per run; the page resumes it when a key comes.
# A failed allocation returns null, so it ends as std::bad_alloc, and memory
# does not grow, so an absurd request fails as it does natively. The small
# allocator: the program allocates little, and the page loads every byte.
#
# After linking, a nop goes after every call_indirect of its .wasm: WebKit's
# interpreter, the tier Safari's engine first runs a module in, looks for the
# handler of an exception from a call_indirect past the call, so when the call
# ends a try body that try's catch is missed; after a nop it is still inside.
find_program(SWEET_NODE NAMES node nodejs REQUIRED)
set(SWEET_NOP_AFTER_INDIRECT_CALLS ${PROJECT_SOURCE_DIR}/web/nop-after-indirect-calls.mjs)
function(sweet_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createSweethearometer
    -sABORTING_MALLOC=0 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16MB -sMALLOC=emmalloc)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SWEET_NOP_AFTER_INDIRECT_CALLS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SWEET_NODE} ${SWEET_NOP_AFTER_INDIRECT_CALLS}
            $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm
    VERBATIM)
endfunction()

# A unit test run under node. The .wasm goes inside the .js: the node here
# has fetch, which the generated loader then tries on a file path, and fails.
# Node's engine catches exceptions from any call: no nops. Its code is
# compiled as the program's, but linked with the light optimisation of the
# whole module only (-O1): the full one costs each test seconds to link, and
# the page's tests run the program itself as it is shipped.
function(sweet_node_test target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -O1)
endfunction()
