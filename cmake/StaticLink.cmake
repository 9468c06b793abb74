# Static linking, for a fast start-up (the release preset turns it on).
#
# Linked dynamically, `dialsmith --version` spends three quarters of its
# instructions in the dynamic loader, resolving the symbols of libstdc++, fmt
# and spdlog. Here every library but the C library goes into the binary:
# fmt and spdlog in their header-only forms, Lua from its static archive,
# libstdc++ and libgcc through -static-libstdc++ and -static-libgcc.
# The target names fmt::fmt, spdlog::spdlog and PkgConfig::LUA stay
# what the rest of the build links; only what they stand for changes.

find_path(DIALSMITH_FMT_INCLUDE_DIR fmt/format-inl.h REQUIRED)
find_path(DIALSMITH_SPDLOG_INCLUDE_DIR spdlog/spdlog-inl.h REQUIRED)

add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY=1"
  INTERFACE_INCLUDE_DIRECTORIES "${DIALSMITH_FMT_INCLUDE_DIR}")

add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL"
  INTERFACE_INCLUDE_DIRECTORIES "${DIALSMITH_SPDLOG_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "fmt::fmt;Threads::Threads")

find_library(DIALSMITH_LUA_STATIC_LIBRARY NAMES liblua5.4.a HINTS ${LUA_LIBRARY_DIRS} REQUIRED)
set_target_properties(PkgConfig::LUA PROPERTIES
  INTERFACE_LINK_LIBRARIES "${DIALSMITH_LUA_STATIC_LIBRARY};m;${CMAKE_DL_LIBS}")

add_link_options(-static-libstdc++ -static-libgcc)

# The static libraries bring much the binary never calls (fontconfig's
# whole stack among them): each function and datum in a section of its
# own lets the linker drop what nothing reaches, and the symbol table,
# which only a debugger reads, is left out. Together they keep the binary
# under 8 MB.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -s)

# zlib (the server's gzip answers) from its static archive: FindZLIB takes
# libz.a when this is set (CMake 3.24 and later).
set(ZLIB_USE_STATIC_LIBS ON)

# fontconfig (the installed fonts) from its static archive and those of what
# it needs (freetype, expat, png, brotli, zlib), in the order pkg-config
# gives for a static link, each library kept at its last place so that every
# archive comes after those that use it.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
set(DIALSMITH_FONTCONFIG_LIBRARIES ${FONTCONFIG_STATIC_LIBRARIES})
list(REVERSE DIALSMITH_FONTCONFIG_LIBRARIES)
list(REMOVE_DUPLICATES DIALSMITH_FONTCONFIG_LIBRARIES)
list(REVERSE DIALSMITH_FONTCONFIG_LIBRARIES)
set(DIALSMITH_FONTCONFIG_ARCHIVES "")
foreach(library IN LISTS DIALSMITH_FONTCONFIG_LIBRARIES)
  if(library STREQUAL "m")
    list(APPEND DIALSMITH_FONTCONFIG_ARCHIVES m)
    continue()
  endif()
  find_library(DIALSMITH_STATIC_${library} NAMES lib${library}.a HINTS ${FONTCONFIG_STATIC_LIBRARY_DIRS} REQUIRED)
  list(APPEND DIALSMITH_FONTCONFIG_ARCHIVES "${DIALSMITH_STATIC_${library}}")
endforeach()
set_target_properties(PkgConfig::FONTCONFIG PROPERTIES
  INTERFACE_LINK_LIBRARIES "${DIALSMITH_FONTCONFIG_ARCHIVES}"
  INTERFACE_LINK_DIRECTORIES ""
  INTERFACE_LINK_OPTIONS "")
