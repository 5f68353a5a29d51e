# The browser's build, made by scripts/build-web with Debian's emscripten: one program,
# either the headless game run under node (LOCKSTEP_WEB_TARGET=node, which reads and
# writes the host's files) or the page (page), which packs LOCKSTEP_WEB_FILES (Data.dat,
# the libraries and the fonts) as the program's folder.
set(LOCKSTEP_WEB_TARGET page CACHE STRING "node: the headless game under node; page: the game in a browser page")
set_property(CACHE LOCKSTEP_WEB_TARGET PROPERTY STRINGS node page)
set(LOCKSTEP_WEB_FILES "" CACHE PATH "the folder packed as the program's own (the page only)")
# The music: the tunes rendered at build time, played from their Ogg Vorbis files
# (libvorbisfile, libvorbis and libogg from the cache, like the others).
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)

function(lockstep_web_program target)
  # The addresses below 0x10000 are integer resource names (IS_INTRESOURCE): the program's
  # strings and static data must lie above them, and wasm would start them at 1 KiB.
  target_link_options(${target} PRIVATE -sGLOBAL_BASE=2097152 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728)
  if(LOCKSTEP_WEB_TARGET STREQUAL "node")
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
      --pre-js ${PROJECT_SOURCE_DIR}/web/node_pre.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/node_pre.js)
  elseif(LOCKSTEP_WEB_TARGET STREQUAL "page")
    if(NOT IS_DIRECTORY "${LOCKSTEP_WEB_FILES}")
      message(FATAL_ERROR "LOCKSTEP_WEB_FILES must name the folder to pack as the program's (scripts/build-web makes it)")
    endif()
    # The game's own loop sleeps and presents as on the desktop; ASYNCIFY lets each
    # sleep hand the page back to the browser. SDL's audio resumes Web Audio on the first
    # click through $autoResumeAudioContext and calls back through $dynCall (named in a
    # file: a $ on the command line would meet make and the shell).
    target_link_options(${target} PRIVATE -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
      -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/page_functions.json
      --preload-file ${LOCKSTEP_WEB_FILES}@/lockstep --pre-js ${PROJECT_SOURCE_DIR}/web/page_pre.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/page_pre.js)
  else()
    message(FATAL_ERROR "LOCKSTEP_WEB_TARGET is node or page, not '${LOCKSTEP_WEB_TARGET}'")
  endif()
endfunction()
