# Resource-only Windows libraries (DLLs) made from .rc sources by the resource compiler
# and linker of Debian's binutils-mingw-w64-x86-64: the same files a Windows build would
# ship, read by the platform layer's LoadLibraryA as data and never run.

find_program(LOCKSTEP_WINDRES x86_64-w64-mingw32-windres)
find_program(LOCKSTEP_PE_LD x86_64-w64-mingw32-ld)
if(NOT LOCKSTEP_WINDRES OR NOT LOCKSTEP_PE_LD)
  message(FATAL_ERROR "The resource library Wemdor_DLL.dll is built with x86_64-w64-mingw32-windres and "
                      "x86_64-w64-mingw32-ld, which are missing: install the Debian package "
                      "binutils-mingw-w64-x86-64 (bash scripts/install-deps does)")
endif()

# lockstep_resource_library(<target> <source.rc> <output.dll>): a custom target <target>
# that compiles <source.rc> and links the result into <output.dll>. The .rc is run
# through the host's C preprocessor, so it can #define its own constants; it includes
# no Windows header.
function(lockstep_resource_library target source output)
  get_filename_component(name ${output} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.res.o)
  set(script ${PROJECT_SOURCE_DIR}/cmake/resource_library.ld)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${LOCKSTEP_WINDRES} --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED -i ${source} -O coff -o ${object}
    # --entry=0: a library without an entry point; no time stamp, so that the same source
    # always gives the same bytes.
    COMMAND ${LOCKSTEP_PE_LD} --dll --entry=0 --subsystem windows -s --no-insert-timestamp -T ${script}
            -o ${output} ${object}
    DEPENDS ${source} ${script}
    COMMENT "Building resource library ${name}.dll"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
