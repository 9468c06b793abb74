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

# zlib (the server's gzip answers) from its static archive: FindZLIB takes
# libz.a when this is set (CMake 3.24 and later).
set(ZLIB_USE_STATIC_LIBS ON)
