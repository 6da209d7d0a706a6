#!/usr/bin/env bash
# The parity set: what a build of qel shows and writes for the samples, gathered into one
# folder, so that two builds can be compared byte for byte (diff -r) after a change that
# must not change what a user sees. Headless and terminal views, the browser's screens
# and text dumps, every batch type, thumbnails, error messages and exit statuses.
#
#   tools/parity.sh QEL SAMPLES OUT
#
# With PARITY_FRONTENDS=1 it also gathers what the terminal front-end draws in tmux and
# what the window front-end shows under Xvfb (slower: each view waits for its screen).
set -uo pipefail
qel=$(realpath "$1")
samples=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TZ=UTC
clock=2026-12-22T09:40:00
run() {  # NAME COMMAND...: the command's exit status, standard output and error
    local name=$1
    shift
    "$@" >"$out/$name.out" 2>"$out/$name.err"
    echo $? >"$out/$name.status"
}

mkdir -p "$out/view" "$out/thumb" "$out/browse" "$tmp/home"
chmod 700 "$tmp/home"
for picture in "$samples"/*; do
    name=$(basename "$picture")
    case $name in *.PLT) continue ;; esac
    run "view/$name" "$qel" --frontend headless --clock $clock --keys ' ' \
        --screenshot "$out/view/$name.png" "$picture"
    run "thumb/$name" "$qel" --thumbnail 128 "$picture" "$out/thumb/$name.png"
done

# The browser over the samples: the list, every picture in turn and its screen.
(
    cd "$samples" || exit 1
    keys="{Text:$out/browse/list.txt}{Shot:$out/browse/list.png}"
    i=0
    for picture in *; do
        case $picture in *.PLT) continue ;; esac
        i=$((i + 1))
        keys+="{Down}{Enter}{Shot:$out/browse/$i.png} {Text:$out/browse/$i.txt}"
    done
    run browse/run "$qel" --frontend headless --tmp "$tmp/home" --clock $clock \
        --drive "D=$samples" --keys "$keys{Esc}" 'D:\'
)

# Each batch type over every sample, with its report.
for type in bmp rgb v13 v11 v02 v01 png; do
    mkdir -p "$out/save-$type"
    (cd "$tmp" && run "save-$type/run" "$qel" --save $type --unique --out "$out/save-$type" \
        --report "$out/save-$type/report.txt" "$samples"/*)
done

# Files that fail: missing, empty, random bytes.
mkdir -p "$out/bad"
: >"$tmp/EMPTY.PCX"
head -c 3000 /dev/urandom >"$tmp/JUNK.BMP"
for bad in "$tmp/NOSUCH.BMP" "$tmp/NOSUCH.PCX" "$tmp/EMPTY.PCX"; do
    run "bad/view-$(basename "$bad")" "$qel" --frontend headless --clock $clock --keys ' ' \
        --screenshot "$out/bad/$(basename "$bad").png" "$bad"
    run "bad/save-$(basename "$bad")" "$qel" --save bmp --out "$tmp" "$bad"
done
run bad/help "$qel" --help
run bad/save-help "$qel" --save --help
run bad/unknown "$qel" --no-such-option

if [ "${PARITY_FRONTENDS:-0}" = 1 ]; then
    # The terminal: each picture as tmux holds it (half blocks and colours), then a key.
    mkdir -p "$out/terminal" "$out/window"
    for picture in CARD.PCX CGA4.PCX RINGS.V13 TEXT.V00 SUNSET.PNG; do
        socket="qel-parity-$$-$picture"
        tmux -L "$socket" new-session -d -x 100 -y 40 \
            "$qel --frontend terminal --tmp $tmp/home $samples/$picture; sleep 30"
        # Settled: two captures alike, a moment apart.
        previous=
        for _ in $(seq 50); do
            sleep 0.3
            now=$(tmux -L "$socket" capture-pane -p -e)
            [ -n "$now" ] && [ "$now" = "$previous" ] && break
            previous=$now
        done
        printf '%s\n' "$now" >"$out/terminal/$picture.txt"
        tmux -L "$socket" kill-server 2>/dev/null
    done
    # The window: what the X server shows of each view.
    Xvfb :93 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do DISPLAY=:93 xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    for picture in CARD.PCX CGA4.PCX RINGS.V13 TEXT.V00 SUNSET.PNG; do
        DISPLAY=:93 "$qel" --frontend window --tmp "$tmp/home" "$samples/$picture" &
        view=$!
        DISPLAY=:93 xdotool search --sync --onlyvisible --pid $view >/dev/null 2>&1
        sleep 1
        DISPLAY=:93 import -window root "$out/window/$picture.png"
        DISPLAY=:93 xdotool key space
        wait $view
        echo $? >"$out/window/$picture.status"
    done
    kill $xvfb
fi

# The folders of this run named alike in every run.
find "$out" \( -name '*.out' -o -name '*.err' -o -name '*.txt' \) -exec \
    sed -i -e "s|$out|OUT|g" -e "s|$tmp|TMP|g" -e "s|$samples|SAMPLES|g" {} +
