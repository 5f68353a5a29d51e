# Cross-compiles the game into a Windows program with Debian's mingw-w64 (64-bit):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The game is built against mingw-w64's own Windows headers and import libraries; the
# platform layer of the native build is not part of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LOCKSTEP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LOCKSTEP_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${LOCKSTEP_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${LOCKSTEP_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${LOCKSTEP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
