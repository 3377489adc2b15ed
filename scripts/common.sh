# Shared by ./run, ./test and ./bench: installs the Debian packages that are missing, then configures and
# builds. Source it; do not run it.

EXAMORA_PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-charts-dev libqt6webenginecore6-bin libqt6sql6-odbc libgl-dev
  qt6-translations-l10n
  # pdftotext, pdffonts and pdftoppm: the print tests read the PDFs back
  fonts-noto-cjk poppler-utils xvfb xauth x11-utils xdotool xclip imagemagick
  postgresql odbc-postgresql unixodbc tdsodbc python3
  # spreadsheets: libxlsxwriter writes .xlsx, minizip reads it; openpyxl edits one in the tests as another program
  libxlsxwriter-dev libminizip-dev python3-openpyxl
  # the install test makes an ordinary user of its own (useradd) and runs the installed program as them (setpriv)
  passwd util-linux
)

ensure_packages() {
  local missing=()
  for p in "${EXAMORA_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm fetches the SQLite amalgamation; a Node.js installed outside Debian's packages serves as well.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# build DIR BUILD_TYPE: configures (once) and builds everything.
build_tree() {
  local dir=$1 type=$2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type"
  fi
  cmake --build "$dir"
}
