#!/usr/bin/env bash
# The installed program: installs BUILD_DIR into a scratch DESTDIR with PREFIX /usr, validates the
# desktop entry and the metainfo, then starts the installed program on a private display and bus
# and checks that it shows the page with its extension, under the application id, keeping WebKit's
# files in its own folders. Usage: e2e/install.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "install: no build folder ${1:-build}"; exit 2; }
if [ -z "${VESK_INSTALL_BUS:-}" ]; then
  export VESK_INSTALL_BUS=1
  exec timeout "${VESK_INSTALL_SECONDS:-300}" dbus-run-session -- "$0" "$build"
fi
. "$here/lib/display.sh"

root=$(mktemp -d /tmp/vesk-install-XXXXXX)
pids=()
cleanup() {
  stop_pids
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
failed=0
ok() { echo "ok - $1"; }
bad() { echo "not ok - $1"; failed=1; }

dest="$root/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1 || { cat "$root/install.log"; bad "cmake --install"; exit 1; }
id=app.vesk.desktop
program="$dest/usr/bin/vesk-desktop"
expected=("$program" "$dest/usr/lib/vesk/web-extension/libvesk-web-extension.so"
  "$dest/usr/share/applications/$id.desktop" "$dest/usr/share/metainfo/$id.metainfo.xml"
  "$dest/usr/share/icons/hicolor/scalable/apps/$id.svg")
for size in 16 22 24 32 48 64 128 256 512; do expected+=("$dest/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
missing=""
for f in "${expected[@]}"; do [ -s "$f" ] || missing="$missing ${f#"$dest"}"; done
if [ -z "$missing" ]; then ok "the program, its extension, desktop entry, metainfo and icons are installed"; else bad "missing:$missing"; fi
# A PNG's width and height are the big-endian words at bytes 16 and 20.
header=$(od -An -tx1 -N24 "$dest/usr/share/icons/hicolor/48x48/apps/$id.png" 2>/dev/null | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d4948445200000030""00000030" ] && ok "the 48 px icon is a 48 x 48 PNG" \
  || bad "the 48 px icon's header: $header"

if out=$(desktop-file-validate "$dest/usr/share/applications/$id.desktop" 2>&1) && [ -z "$out" ]; then
  ok "desktop-file-validate accepts the desktop entry"
else
  bad "desktop-file-validate: $out"
fi
if out=$(appstreamcli validate --no-net --explain "$dest/usr/share/metainfo/$id.metainfo.xml" 2>&1); then
  ok "appstreamcli validate accepts the metainfo"
else
  bad "appstreamcli validate: $out"
fi

export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_CACHE_HOME="$root/home/.cache" XDG_STATE_HOME="$root/home/.local/state" XDG_RUNTIME_DIR="$root/runtime" \
  CLAUDE_CONFIG_DIR="$root/home/.claude" CODEX_HOME="$root/home/.codex" NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# --help and --version answer before any set-up: no data folder, no display needed.
help=$(env -u DISPLAY "$program" --help); rc=$?
[ $rc -eq 0 ] && [[ "$help" == "Usage: vesk-desktop "* ]] && ok "--help prints the usage and exits 0" || bad "--help: $rc $help"
version=$(env -u DISPLAY "$program" --version); rc=$?
[ $rc -eq 0 ] && [ "$version" = "Vesk 0.5.0" ] && ok "--version prints the version and exits 0" || bad "--version: $rc $version"
"$program" --bogus >/dev/null 2>"$root/bogus.txt"; rc=$?
[ $rc -eq 2 ] && grep -q "unknown argument '--bogus'" "$root/bogus.txt" && ok "an unknown argument is refused" || bad "--bogus: $rc"
if [ -e "$XDG_DATA_HOME/$id" ] || [ -e "$XDG_RUNTIME_DIR/$id.lock" ]; then bad "--help or --version made the data folder or took the lock"; else ok "--help and --version made no data folder"; fi

start_display "$root" || { bad "Xvfb did not start"; exit 1; }
port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
VESK_AUTOMATION=1 VESK_TEST_FALLBACK_MS=30000 WebKitWebDriver --port="$port" >"$root/program.log" 2>&1 &
pids+=($!)
node "$here/install-check.mjs" --driver "http://127.0.0.1:$port" --program "$program" --root "$root" || failed=1
[ $failed -eq 0 ] || { echo "# program log:"; tail -40 "$root/program.log"; }
exit $failed
