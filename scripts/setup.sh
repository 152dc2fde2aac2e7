#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of scripts/packages.txt (building and running), and with
# --tests those of scripts/packages-test.txt too; does nothing when all are there.
#   scripts/setup.sh [--tests]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
tests=0
if [[ "${1:-}" == "--tests" ]]; then
  tests=1
  lists+=("$here/packages-test.txt")
fi
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < <(cat "${lists[@]}")
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
((tests)) || exit 0
# Debian's nodejs comes without npm, which is a package of its own there.
if ! command -v npm >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
fi
# The WebSocket client of npm that the server's tests use, pinned, in the build tree.
ws_version=8.18.3
npm_dir="$here/../build/npm"
if [[ ! -f "$npm_dir/node_modules/ws/package.json" ]] ||
   ! grep -q "\"version\": \"$ws_version\"" "$npm_dir/node_modules/ws/package.json"; then
  npm install --silent --no-audit --no-fund --prefix "$npm_dir" "ws@$ws_version" >/dev/null
fi
