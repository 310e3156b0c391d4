#!/usr/bin/env bash
# Starts the Standalone app under Xvfb at the editor scales 0.5, 1.0 and 1.5 and takes a screenshot
# of its window at each one.
#
#   scripts/screenshots.sh [output folder]      (default: /tmp/veltraxon-screenshots)
#
# The scale comes from "sizeRatio" in the machine-wide settings file, written before each start. That
# file is put back as it was afterwards (or removed), and the app runs with a temporary HOME, so no
# preset or setting of the real user changes. Keep the screenshots out of the repository.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="$(realpath -m "${1:-/tmp/veltraxon-screenshots}")"
case "$out/" in
    "$root"/*) echo "Put the screenshots outside the repository, not in $out" >&2; exit 1 ;;
esac
mkdir -p "$out"

"$root/scripts/setup.sh"

build="$root/build/release"
configure "$build" -DCMAKE_BUILD_TYPE=Release -DVELTRAXON_TESTS=OFF -DVELTRAXON_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target Veltraxon_Standalone
app="$build/Veltraxon_artefacts/Release/Standalone/Veltraxon"

settings_dir=/var/.Veltraxon
settings="$settings_dir/Veltraxon.settings"
work="$(mktemp -d)"
had_dir=0; [ -d "$settings_dir" ] && had_dir=1
had_file=0; [ -f "$settings" ] && had_file=1 && cp -p "$settings" "$work/settings.saved"

restore()
{
    if [ "$had_file" = 1 ]; then
        cp -p "$work/settings.saved" "$settings"
    else
        rm -f "$settings"
        [ "$had_dir" = 1 ] || rmdir "$settings_dir" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap restore EXIT

# Runs inside xvfb-run: starts the app, waits for its window, and photographs it.
cat > "$work/shoot.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
app="$1"; picture="$2"; log="$3"
"$app" >"$log" 2>&1 &
pid=$!
find_window() { xwininfo -root -tree 2>/dev/null | awk '/"Veltraxon": \("Veltraxon"/ { print $1; exit }'; }

# The app may replace its first window while it starts: wait until the same one has stood for a second.
window=""
for _ in $(seq 40); do
    sleep 1
    current="$(find_window)"
    if [ -n "$current" ] && [ "$current" = "$window" ] && xwininfo -id "$current" | grep -q IsViewable; then
        break
    fi
    window="$current"
done
if [ -z "$window" ] || [ "$(find_window)" != "$window" ]; then
    kill "$pid" 2>/dev/null || true
    echo "no Veltraxon window stayed up" >&2
    exit 1
fi
import -window "$window" "$picture"
xwininfo -id "$window" | awk '/Width:|Height:/ { printf "%s %s  ", $1, $2 } END { print "" }'
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
EOF
chmod +x "$work/shoot.sh"

for ratio in 0.5 1.0 1.5; do
    mkdir -p "$settings_dir"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="sizeRatio" val="%s"/>\n</PROPERTIES>\n' "$ratio" > "$settings"

    home="$work/home-$ratio"
    mkdir -p "$home"
    picture="$out/veltraxon-$ratio.png"
    echo -n "scale $ratio: "
    HOME="$home" xvfb-run -a -s "-screen 0 2000x1000x24" "$work/shoot.sh" "$app" "$picture" "$work/app-$ratio.log"
    echo "  $picture"
done
