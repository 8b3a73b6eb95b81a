#!/usr/bin/env bash
# Installs what is missing and cross-builds the third-party libraries into .deps/.
# Every step checks first whether it was already done, so a second run is quick.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="$ROOT/.deps"
PREFIX="$DEPS/prefix"
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
CROSS=x86_64-w64-mingw32
log() { printf '[setup] %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# 1. Debian packages.
PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine64 xvfb xauth xdotool libxml2-utils
          cmake ninja-build googletest nlohmann-json3-dev libfmt-dev hunspell-en-us dpkg-dev pcre2-utils
          iso-codes libjs-sphinxdoc libjs-highlight.js docutils-common imagemagick)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
APT_UPDATED=0
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing: ${missing[*]}"
  as_root apt-get update -qq
  APT_UPDATED=1
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# 2. The libraries' source packages, unpacked once.
mkdir -p "$DEPS/src"
fetch_source() { # name, folder glob
  local name="$1"
  if ls -d "$DEPS/src/$name"-*/ >/dev/null 2>&1; then return; fi
  if ! ls "$DEPS/src/${name}_"*.orig.tar.* >/dev/null 2>&1; then
    if [ ! -f /etc/apt/sources.list.d/fenwix-src.sources ]; then
      log "enabling Debian source packages"
      local uris suites
      uris=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
      suites=$(awk '/^Suites:/{$1=""; print; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
      [ -n "$uris" ] || uris=http://deb.debian.org/debian
      [ -n "$suites" ] || suites=" bookworm"
      printf 'Types: deb-src\nURIs: %s\nSuites:%s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uris" "$suites" | as_root tee /etc/apt/sources.list.d/fenwix-src.sources >/dev/null
      APT_UPDATED=0
    fi
    if [ "$APT_UPDATED" -eq 0 ]; then as_root apt-get update -qq; APT_UPDATED=1; fi
    log "fetching the $name source package"
    (cd "$DEPS/src" && apt-get source --download-only -qq "$name")
  fi
  log "unpacking $name"
  (cd "$DEPS/src" && tar xf "$(ls "${name}_"*.orig.tar.* | head -n1)")
}

# 3. PCRE2, 16-bit only, static, with JIT.
if [ ! -f "$PREFIX/lib/libpcre2-16.a" ]; then
  fetch_source pcre2
  src=$(ls -d "$DEPS/src"/pcre2-*/ | head -n1)
  log "building PCRE2"
  cmake -S "$src" -B "$DEPS/build-pcre2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON \
    -DPCRE2_SUPPORT_UNICODE=ON -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF >"$DEPS/pcre2.log" 2>&1
  cmake --build "$DEPS/build-pcre2" --target install >>"$DEPS/pcre2.log" 2>&1
fi

# 4. Hunspell, static; the project wraps it in its own DLL. Built with HUNSPELL_STATIC so its
# classes carry no export directives and the DLL exports only the project's flat functions.
HUNSPELL_STAMP="$DEPS/hunspell-static.stamp"
if [ ! -f "$PREFIX/lib/libhunspell-1.7.a" ] || [ ! -f "$HUNSPELL_STAMP" ]; then
  fetch_source hunspell
  src=$(ls -d "$DEPS/src"/hunspell-*/ | head -n1)
  log "building Hunspell"
  (
    cd "$src"
    [ -f configure ] || autoreconf -fi >"$DEPS/hunspell.log" 2>&1
    make -C src/hunspell clean >/dev/null 2>&1 || true
    ./configure --host=$CROSS --prefix="$PREFIX" --disable-shared --enable-static --without-ui \
      --without-readline --disable-nls CC=$CROSS-gcc-posix CXX=$CROSS-g++-posix \
      CPPFLAGS=-DHUNSPELL_STATIC >>"$DEPS/hunspell.log" 2>&1
    make -j"$(nproc)" -C src/hunspell install >>"$DEPS/hunspell.log" 2>&1
  )
  touch "$HUNSPELL_STAMP"
fi

# 4b. pugixml, static, with wide-character strings (the program's text is UTF-16 throughout).
# The wide mode changes the library's interface, so it is recorded in a stamp beside it.
PUGIXML_STAMP="$DEPS/pugixml-wchar.stamp"
if [ ! -f "$PREFIX/lib/libpugixml.a" ] || [ ! -f "$PUGIXML_STAMP" ]; then
  fetch_source pugixml
  src=$(ls -d "$DEPS/src"/pugixml-*/ | head -n1)
  log "building pugixml"
  rm -rf "$DEPS/build-pugixml"
  cmake -S "$src" -B "$DEPS/build-pugixml" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_WCHAR_MODE=ON -DPUGIXML_BUILD_TESTS=OFF \
    >"$DEPS/pugixml.log" 2>&1
  cmake --build "$DEPS/build-pugixml" --target install >>"$DEPS/pugixml.log" 2>&1
  touch "$PUGIXML_STAMP"
fi

# 5. Header-only libraries: only their own folders, never /usr/include itself.
mkdir -p "$DEPS/include"
for d in nlohmann fmt; do
  [ -e "$DEPS/include/$d" ] || ln -s "/usr/include/$d" "$DEPS/include/$d"
done

# 6. The English dictionary the spelling tests use.
if [ ! -f "$DEPS/dict/en_US.dic" ]; then
  mkdir -p "$DEPS/dict"
  cp /usr/share/hunspell/en_US.aff /usr/share/hunspell/en_US.dic "$DEPS/dict/"
fi
