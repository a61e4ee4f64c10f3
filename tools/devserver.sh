#!/usr/bin/env bash
# Makes sure the reference account service answers on the loopback origin the game was built for.
#   tools/devserver.sh BUILD_DIR
# Does nothing when the build points at another host or something already listens on the port.
# The service keeps its accounts in ${XDG_DATA_HOME:-~/.local/share}/kelbix-devserver and offers
# the demo catalogue in apps/quarrow_devserver/demo_packs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
origin=$(sed -n 's/^KELBIX_SERVICE_ORIGIN:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
case "$origin" in
  http://127.0.0.1:*|http://localhost:*) port=${origin##*:}; port=${port%/} ;;
  *) exit 0 ;;
esac

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
listening && exit 0

data=${XDG_DATA_HOME:-$HOME/.local/share}/kelbix-devserver
mkdir -p "$data"
nohup "$build/apps/quarrow_devserver/quarrow-devserver" --host 127.0.0.1 --port "$port" \
  --data "$data" --packs apps/quarrow_devserver/demo_packs >>"$data/server.log" 2>&1 </dev/null &

for _ in $(seq 100); do
  listening && { echo "Account service running on $origin (log: $data/server.log)"; exit 0; }
  sleep 0.1
done
echo "The account service did not start; the game runs offline. See $data/server.log" >&2
