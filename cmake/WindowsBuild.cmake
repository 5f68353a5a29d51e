# The Windows build (cmake/mingw-w64.cmake): lockstep.exe, a program of the window
# subsystem with the C and C++ runtimes linked in, beside Wemdor_DLL.dll and Data.dat,
# and `cpack -G ZIP` for the three with a README and the licence.
#
# Data.dat and the .cur and .ico files of the program's resources are made by tools that
# run on the build machine. LOCKSTEP_HOST_BIN names the bin folder of a native build that
# has them (lockstep-data's Data.dat and lockstep-resources); without it a native build of
# just those two is made in host/ inside this build folder.
set(LOCKSTEP_HOST_BIN "" CACHE PATH "bin folder of a native build with Data.dat and lockstep-resources")

set(resource_dir ${CMAKE_BINARY_DIR}/resources)
if(LOCKSTEP_HOST_BIN)
  set(host_data ${LOCKSTEP_HOST_BIN}/Data.dat)
  set(host_resources ${LOCKSTEP_HOST_BIN}/lockstep-resources)
  foreach(needed ${host_data} ${host_resources})
    if(NOT EXISTS ${needed})
      message(FATAL_ERROR "LOCKSTEP_HOST_BIN has no ${needed}: build the native targets "
                          "lockstep_data_archive and lockstep-resources first")
    endif()
  endforeach()
  add_custom_target(host_tools)
else()
  include(ExternalProject)
  set(host_bin ${CMAKE_BINARY_DIR}/host/bin)
  set(host_data ${host_bin}/Data.dat)
  set(host_resources ${host_bin}/lockstep-resources)
  ExternalProject_Add(host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DLOCKSTEP_TESTS=OFF -DLOCKSTEP_BENCHMARKS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target lockstep_data_archive lockstep-resources
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_data} ${host_resources})
endif()

# The game's folders, against the real Windows headers: everything above the layer.
set(game_sources)
foreach(folder shell draw audio util game)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND game_sources ${folder_sources})
endforeach()

set(cursor_files)
foreach(name hand103.cur hand104.cur hand105.cur hand106.cur lockstep.ico)
  list(APPEND cursor_files ${resource_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${cursor_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${resource_dir}
  COMMAND ${host_resources} ${resource_dir}
  DEPENDS host_tools ${host_resources}
  COMMENT "Writing the program's cursors and icon"
  VERBATIM)
set(program_rc ${PROJECT_SOURCE_DIR}/src/resources/lockstep.rc)
set(program_res ${CMAKE_BINARY_DIR}/lockstep.res.o)
add_custom_command(OUTPUT ${program_res}
  COMMAND ${CMAKE_RC_COMPILER} -I ${resource_dir} -i ${program_rc} -O coff -o ${program_res}
  DEPENDS ${program_rc} ${cursor_files}
  COMMENT "Compiling the program's resources"
  VERBATIM)

add_executable(lockstep WIN32 ${game_sources} ${program_res})
target_include_directories(lockstep PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(lockstep PRIVATE LOCKSTEP_VERSION="${PROJECT_VERSION}")
lockstep_warnings(lockstep)
target_link_options(lockstep PRIVATE -static)
target_link_libraries(lockstep PRIVATE ddraw dsound dxguid ole32 winmm gdi32 user32 kernel32 uuid)

lockstep_resource_library(wemdor_dll ${PROJECT_SOURCE_DIR}/data/Wemdor_DLL.rc ${LOCKSTEP_BIN_DIR}/Wemdor_DLL.dll)
add_custom_command(OUTPUT ${LOCKSTEP_BIN_DIR}/Data.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${host_data} ${LOCKSTEP_BIN_DIR}/Data.dat
  DEPENDS host_tools ${host_data}
  COMMENT "Data.dat beside the program"
  VERBATIM)
add_custom_target(windows_data ALL DEPENDS ${LOCKSTEP_BIN_DIR}/Data.dat)
add_dependencies(lockstep wemdor_dll windows_data)

# The player's package: the three files, README.txt and LICENSE.txt in one folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt
  NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
install(TARGETS lockstep RUNTIME DESTINATION .)
install(FILES ${LOCKSTEP_BIN_DIR}/Wemdor_DLL.dll ${LOCKSTEP_BIN_DIR}/Data.dat ${CMAKE_BINARY_DIR}/README.txt
  ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lockstep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME lockstep-${PROJECT_VERSION}-windows-x64)
include(CPack)

# The file door's promises checked on Windows (under Wine by the wine tests): the util
# folder as the game builds it, and a console program of its own. Not part of the package.
file(GLOB util_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/util/*.cpp)
add_executable(file_door_check ${PROJECT_SOURCE_DIR}/tests/windows/file_door_check.cpp ${util_sources})
target_include_directories(file_door_check PRIVATE ${PROJECT_SOURCE_DIR}/src)
lockstep_warnings(file_door_check)
target_link_options(file_door_check PRIVATE -static)
target_link_libraries(file_door_check PRIVATE winmm)
