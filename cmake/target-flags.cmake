# namari_target_flags(TARGET): namari's warnings, and the build options'
# sanitizers, fuzzing coverage or WebAssembly settings, on one of namari's
# own targets.  Never directory-wide: a project that adds namari with
# add_subdirectory keeps its own flags on its own targets.
function(namari_target_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(MINGW)
    # One file that runs on a bare Windows, with no DLL but the system's.
    target_link_options(${target} PRIVATE -static)
  endif()
  if(EMSCRIPTEN)
    # The WebAssembly module optimized as a whole with the library: a call
    # that remains passes its string views and results through memory, and
    # the converter's loop makes some for each character.  Full LTO, for
    # which Debian's emscripten ships its own libraries (not thin LTO).
    # The converter's 16-byte scan in WebAssembly's SIMD, which emscripten
    # maps the SSE2 intrinsics onto; every current browser and Node has it.
    target_compile_options(${target} PRIVATE -flto -msimd128 -msse2)
    target_link_options(${target} PRIVATE -flto)
  endif()
  if(NAMARI_SANITIZE OR NAMARI_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(NAMARI_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(NAMARI_FUZZ)
    # The fuzzers' coverage reaches into the library they link.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
