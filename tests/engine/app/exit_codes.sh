#!/usr/bin/env bash
# The binary's answers to bad start-up input: each case gives its exit code
# and one clear line on stderr. Usage: exit_codes.sh path/to/dappledash
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE TEXT ARGS...: runs the binary, checks the exit code and that stderr or stdout holds TEXT.
expect() {
  local code="$1" text="$2"
  shift 2
  local out
  out="$(timeout 60 "$bin" --prefs "$work/profile" --log-level error "$@" 2>&1)"
  local got=$?
  if [ "$got" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: dappledash $* -> exit $got (want $code), output:"
    echo "$out" | head -5
    failures=$((failures + 1))
  fi
}

expect 2 "--frames wants a whole number from 0 to 1000000000, got '4294967326'" --frames 4294967326
expect 2 "--width wants a whole number from 64 to 7680, got '2147483648'" --width 2147483648
expect 2 "--width wants" --width 100000 --height 100000 --screenshot "$work/x.png"
expect 2 "--width wants" --width 0 --height 0
expect 2 "--height wants" --height 0
expect 2 "unknown flag '--nope'" --nope
expect 2 "unknown scene 'nope'; the scenes are: " --headless --scene nope
expect 2 "unknown scene '../scenes/game'" --headless --scene ../scenes/game
expect 2 "assets folder '$work/none' (from --assets) is not a folder" --headless --assets "$work/none"
mkdir -p "$work/empty"
DD_ASSETS_DIR="$work/empty" expect 2 "assets folder '$work/empty' (from DD_ASSETS_DIR) has no scenes/ folder" --headless
expect 0 "dappledash " --version
expect 0 "usage: dappledash" --help

# A scene template that does not parse is a start-up error, not an empty scene.
mkdir -p "$work/assets/scenes"
printf '{"children": [ {"position": [0, 1e999, 0]} ]}' >"$work/assets/scenes/game.json"
expect 1 "scene 'game' cannot be built" --headless --frames 5 --scene game --assets "$work/assets"

# So is a view template that does not parse.
# (the real assets, linked, with one broken view beside the real ones)
real="$(cd "$(dirname "$0")/../../../assets" && pwd)"
mkdir -p "$work/linked/views"
for entry in "$real"/*; do [ "$(basename "$entry")" = views ] || ln -s "$entry" "$work/linked/"; done
for view in "$real"/views/*; do ln -s "$view" "$work/linked/views/"; done
printf '{"name": "Broken", "children": [ {"scale": [1, 1e999, 1]} ]}' >"$work/linked/views/Broken.json"
expect 1 "view 'views/Broken' cannot be built" --headless --frames 5 --assets "$work/linked"
rm "$work/linked/views/Broken.json"
expect 0 "\"frames\":5" --headless --frames 5 --assets "$work/linked"
DD_ASSETS_DIR="$work/linked" expect 0 "\"frames\":5" --headless --frames 5
# The flag wins over the variable.
DD_ASSETS_DIR="$work/linked" expect 2 "assets folder '$work/none' (from --assets)" --headless --assets "$work/none"

# Screenshots that cannot be written fail the run.
expect 1 "screenshot '/dev/full' was not written" --headless --frames 3 --screenshot /dev/full
expect 1 "screenshot '$work/no/such/x.png' was not written" --headless --frames 3 --screenshot "$work/no/such/x.png"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all exit codes as expected"
