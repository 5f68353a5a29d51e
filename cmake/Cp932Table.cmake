# The layer's code page 932 table, written at build time from the build host's iconv by
# tools/lockstep-cp932 (a program of the host even when the game is built for another
# system, so it is compiled here rather than as one of the tools).
set(LOCKSTEP_CP932_SOURCE ${PROJECT_SOURCE_DIR}/tools/lockstep-cp932/cp932_table.cpp)
set(LOCKSTEP_CP932_TABLE ${CMAKE_BINARY_DIR}/generated/cp932_table.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
if(CMAKE_CROSSCOMPILING)
  find_program(LOCKSTEP_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(lockstep_cp932_generator ${CMAKE_BINARY_DIR}/generated/lockstep-cp932)
  add_custom_command(OUTPUT ${lockstep_cp932_generator}
    COMMAND ${LOCKSTEP_HOST_CXX} -std=c++20 -O1 -o ${lockstep_cp932_generator} ${LOCKSTEP_CP932_SOURCE}
    DEPENDS ${LOCKSTEP_CP932_SOURCE} COMMENT "Building the host's lockstep-cp932")
else()
  add_executable(lockstep-cp932 ${LOCKSTEP_CP932_SOURCE})
  set_target_properties(lockstep-cp932 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
  lockstep_warnings(lockstep-cp932)
  set(lockstep_cp932_generator lockstep-cp932)
endif()
add_custom_command(OUTPUT ${LOCKSTEP_CP932_TABLE}
  COMMAND ${lockstep_cp932_generator} ${LOCKSTEP_CP932_TABLE}
  DEPENDS ${lockstep_cp932_generator} COMMENT "Writing the code page 932 table from iconv")
