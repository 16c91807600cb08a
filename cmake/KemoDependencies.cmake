# Third-party libraries, all from Debian packages (see scripts/setup).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Iconv REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
# OpenSSL's libcrypto, the one SQLCipher itself uses: SHA-1 for the database's page keys,
# and the reference server's hashes.
find_package(OpenSSL REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
# Skin packages (ZIP archives) and the tool that writes the shipped ones.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The arrival sound of the desktop program (the desktop sound theme, else a bundled WAV).
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
find_package(CURL REQUIRED)

if(KEMO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KEMO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
