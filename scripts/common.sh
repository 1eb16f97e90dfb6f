# Shared by the build and test scripts: configure and build both 32-bit trees.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 8)

configure_and_build() {
  cmake -S "$root" -B "$root/build/linux" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i386.cmake" -DZQ_SANITIZE=ON >/dev/null
  cmake --build "$root/build/linux" -j "$jobs"
  cmake -S "$root" -B "$root/build/windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$root/build/windows" -j "$jobs"
}

# The first start of a Wine prefix creates it; do that once, before parallel runs.
prepare_wine() {
  export WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "preparing the Wine prefix (first start takes a while)"
    mkdir -p "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  # Panels draw in "Arial"; Wine has none, Liberation Sans has its metrics.
  if [ ! -f "$WINEPREFIX/.zq-arial" ]; then
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
      /d "Liberation Sans" /f >/dev/null 2>&1 && touch "$WINEPREFIX/.zq-arial"
    wineserver -w || true
  fi
}
