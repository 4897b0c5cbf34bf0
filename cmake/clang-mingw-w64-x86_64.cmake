# Cross-compiling for Windows with clang against Debian's MinGW-w64 runtime and the -posix GCC's
# libstdc++ (std::thread needs winpthread). A second compiler's view of the Windows code; the
# released .scr is GCC's (mingw-w64-x86_64.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
# GNU dlltool: the delay-load import library of the common controls needs its --output-delaylib.
set(CMAKE_DLLTOOL ${triple}-dlltool)
set(CMAKE_SYSROOT /usr/${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Clang does not find the libstdc++ of Debian's versioned "12-posix" folder by itself.
file(GLOB drellow_mingw_gcc LIST_DIRECTORIES true /usr/lib/gcc/${triple}/*-posix)
list(GET drellow_mingw_gcc -1 drellow_mingw_gcc)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${drellow_mingw_gcc}/include/c++ \
-isystem ${drellow_mingw_gcc}/include/c++/${triple} -isystem ${drellow_mingw_gcc}/include/c++/backward")
# lld, since ld warns about type names that clang and GCC lay out differently; winpthread after
# libstdc++, as GCC's -posix driver links it.
# The compiler's flags reach the link too, where -nostdinc++ has nothing to do.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-fuse-ld=lld -L${drellow_mingw_gcc} -Wno-unused-command-line-argument")
endforeach()
set(CMAKE_CXX_STANDARD_LIBRARIES "-lstdc++ -lpthread")
