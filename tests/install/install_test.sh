#!/usr/bin/env bash
# The installed program, run from a DESTDIR as a user and a desktop would run it:
#   install_test.sh BUILD_DIR SOURCE_DIR CHECK
# CHECK: files, run, thumbnailer, mime, manual, deb, completion. Status 77 when a tool it needs is missing.
set -euo pipefail
build=$1 source=$2 check=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr/local >/dev/null
prefix=$root/usr/local
qel=$prefix/bin/qel
samples=$build/samples
fail() { echo "FAIL: $*" >&2; exit 1; }
# A skip says why in the run's list of skipped tests (QEL_SKIP_LOG, printed by ctest at
# the end), as the test programs' skips do.
skip() {
    echo "skipped: $1"
    [[ -n ${QEL_SKIP_LOG:-} ]] && echo "install.$check: $1" >>"$QEL_SKIP_LOG"
    exit 77
}
need() { command -v "$1" >/dev/null || skip "needs $1"; }
# The pictures of the samples (a palette file is none).
pictures() { for f in "$samples"/*; do [[ $f == *.PLT ]] || echo "$f"; done; }

# Width and height of a PNG, from its header.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$1"; }

case $check in
files)
    for f in bin/qel lib/qel/qel-window.so lib/qel/qel-pictures.so lib/qel/qel-png.so share/man/man1/qel.1.gz share/bash-completion/completions/qel \
             share/zsh/site-functions/_qel share/applications/qel.desktop share/mime/packages/qel.xml \
             share/thumbnailers/qel.thumbnailer share/icons/hicolor/48x48/apps/qel.png \
             share/icons/hicolor/scalable/apps/qel.svg share/doc/qel/copyright share/doc/qel/changelog.gz; do
        [[ -f $prefix/$f ]] || fail "not installed: $f"
    done
    [[ $(png_size "$prefix/share/icons/hicolor/48x48/apps/qel.png") == "48 48" ]] || fail "the icon is not 48x48"
    python3 -c 'import sys, xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); assert r.tag.endswith("svg") and len(r) > 10' \
        "$prefix/share/icons/hicolor/scalable/apps/qel.svg" || fail "the SVG icon is not an SVG drawing"
    # Nothing but the program itself beside it.
    [[ $(ls "$prefix/bin") == qel ]] || fail "more than qel in bin: $(ls "$prefix/bin")"
    # Debian's shared libpng and zlib, which its security updates reach, not copies: needed
    # by the PNG module, which the program opens for them, and not by the program.
    needed=$(readelf -d "$prefix/lib/qel/qel-png.so")
    for lib in libpng16.so.16 libz.so.1; do grep -q "\[$lib\]" <<<"$needed" || fail "the PNG module does not link $lib"; done
    needed=$(readelf -d "$qel")
    ! grep -qE '\[(libpng16|libz)\.so' <<<"$needed" || fail "qel itself needs libpng or zlib"
    # One C++ runtime and one unwinder, linked into the program and taken from it by the
    # modules: two would meet in an exception crossing from one to the other (a run ended
    # in a reader's frames). The sanitizers' builds take the shared ones everywhere.
    if ! grep -q '\[libasan' <<<"$needed"; then
        for f in bin/qel lib/qel/qel-window.so lib/qel/qel-pictures.so; do
            ! readelf -d "$prefix/$f" | grep -qE '\[(libstdc\+\+|libgcc_s)\.so' || fail "$f loads a C++ runtime of its own"
        done
    fi
    # Pictures, not folders: the file manager keeps opening those itself.
    ! grep -q 'inode/directory' "$prefix/share/applications/qel.desktop" || fail "the desktop entry claims folders"
    if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/qel.desktop"; fi
    bash -n "$prefix/share/bash-completion/completions/qel"
    ;;
run)
    # The module is found where it was installed: the window fails for want of a display,
    # not for want of its module; and with the module taken away, for want of it.
    out=$(DISPLAY= WAYLAND_DISPLAY= "$qel" --frontend window 2>&1 || true)
    [[ $out == *"there is no display"* ]] || fail "window: $out"
    mv "$prefix/lib/qel/qel-window.so" "$work/"
    out=$(DISPLAY= WAYLAND_DISPLAY= "$qel" --frontend window 2>&1 || true)
    [[ $out == *"no window module"* ]] || fail "window without the module: $out"
    mv "$work/qel-window.so" "$prefix/lib/qel/"
    # libpng and zlib only for PNG: without the PNG module --help and a run that finds no
    # file go on as before, and a PNG ends the run saying what is missing.
    mv "$prefix/lib/qel/qel-png.so" "$work/"
    "$qel" --help >/dev/null || fail "--help needs the PNG module"
    status=0; out=$("$qel" --save bmp --out "$work" "$work/NOSUCH.PCX" 2>&1) || status=$?
    [[ $status == 1 && $out == *NOSUCH* ]] || fail "a run that finds no file, without the PNG module: $status $out"
    status=0; out=$("$qel" --thumbnail 64 "$samples/SUNSET.PNG" "$work/t.png" 2>&1) || status=$?
    [[ $status == 127 && $out == *qel-png.so* && ! -e $work/t.png ]] || fail "a PNG without the PNG module: $status $out"
    mv "$work/qel-png.so" "$prefix/lib/qel/"
    "$qel" --version | grep -q '^qel ' || fail "--version"
    while read -r picture; do
        "$qel" --frontend headless --keys ' ' --screenshot "$work/shot.png" "$picture" >/dev/null 2>&1 || fail "headless view of $picture"
        [[ -s $work/shot.png ]] || fail "no screenshot of $picture"
        rm -f "$work/shot.png"
    done < <(pictures)
    mkdir "$work/out"
    "$qel" --save png --out "$work/out" "$samples/RINGS.V13" "$samples/CARD.PCX" >/dev/null
    [[ $(ls "$work/out" | wc -l) == 2 ]] || fail "batch save: $(ls "$work/out")"
    ;;
thumbnailer)
    # The Exec line as a file manager fills it in: %s the size, %i the input, %o the output.
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/qel.thumbnailer")
    run_thumbnailer() {
        local line=${exec_line//%s/$1}
        line=${line//%i/\'$2\'}
        line=${line//%o/\'$3\'}
        PATH=$prefix/bin:$PATH eval "$line"
    }
    count=0
    start=$(date +%s%N)
    while read -r picture; do
        run_thumbnailer 128 "$picture" "$work/thumb.png" || fail "no thumbnail of $picture"
        read -r w h < <(png_size "$work/thumb.png")
        (( (w > h ? w : h) == 128 )) || fail "$picture: ${w}x$h"
        rm "$work/thumb.png"
        count=$((count + 1))
    done < <(pictures)
    echo "$count thumbnails, $(( ($(date +%s%N) - start) / 1000000 / count )) ms each"
    printf 'not a picture' > "$work/BAD.PCX"
    if run_thumbnailer 128 "$work/BAD.PCX" "$work/thumb.png" 2>/dev/null; then fail "a thumbnail of a bad file"; fi
    [[ ! -e $work/thumb.png ]] || fail "a file left for a bad picture"
    ;;
mime)
    need update-mime-database
    need xdg-mime
    need gio
    data=$work/data
    mkdir -p "$data/mime/packages"
    cp "$prefix/share/mime/packages/qel.xml" "$data/mime/packages/"
    update-mime-database "$data/mime"
    query() { XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$data xdg-mime query filetype "$1"; }
    declare -A want=([V00]=image/x-qel-v00 [V01]=image/x-qel-v01 [V02]=image/x-qel-v02 [V11]=image/x-qel-v11
                     [V13]=image/x-qel-v13 [BLD]=image/x-qel-bld [PIX]=image/x-qel-pix [SCN]=image/x-qel-scn
                     [ALB]=image/x-qel-alb [PCS]=image/x-qel-pcs [VID]=image/x-qel-vid [RGB]=image/x-qel-rgb
                     [BMP]=image/bmp [PCX]=image/vnd.zbrush.pcx)
    seen=0
    for f in "$samples"/*; do
        ext=${f##*.}
        [[ -n ${want[$ext]:-} ]] || continue
        got=$(query "$f")
        [[ $got == "${want[$ext]}" ]] || fail "$f: $got, not ${want[$ext]}"
        seen=$((seen + 1))
    done
    # Lower-case names are the same types.
    cp "$samples/CARD.PCS" "$work/card.pcs"
    [[ $(query "$work/card.pcs") == image/x-qel-pcs ]] || fail "card.pcs: $(query "$work/card.pcs")"
    # Without an extension, the marks of the screen images, BMP and PCX decide.
    for pair in RINGS.V13:image/x-qel-v13 RINGS.V11:image/x-qel-v11 TEXT.V00:image/x-qel-v00 \
                CARD4.BMP:image/bmp CARD.PCX:image/vnd.zbrush.pcx; do
        cp "$samples/${pair%%:*}" "$work/renamed"
        got=$(query "$work/renamed")
        [[ $got == "${pair#*:}" ]] || fail "${pair%%:*} renamed: $got"
    done
    # .IMG is a disk image's name too: a GEM header makes it a GEM picture, a boot sector
    # keeps it the desktop's disk image.
    printf '\x00\x01\x00\x08\x00\x01\x00\x01\x01\x74\x01\x74\x00\x08\x00\x01\x81' > "$work/picture.img"
    { printf '\xeb\x3c\x90'; head -c 4000 /dev/zero; } > "$work/disk.img"
    [[ $(query "$work/picture.img") == image/x-qel-img ]] || fail "picture.img: $(query "$work/picture.img")"
    [[ $(query "$work/disk.img") == application/x-raw-disk-image ]] || fail "disk.img: $(query "$work/disk.img")"
    ;;
manual)
    need groff
    page=$work/qel.1
    gzip -dc "$prefix/share/man/man1/qel.1.gz" >"$page"
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "groff: $warnings"
    text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
    # Every option of the helps is in the page, and every option of the page in a help.
    helps=$("$qel" --help; "$qel" --save --help; "$qel" --sheet --help)
    in_helps=$(grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' <<<"$helps" | sed 's/^[ ,]*//' | grep -E '^(-[a-z0-9]$|--)' | sort -u)
    in_page=$(grep -oE '(^|[ ,(])--?[a-z0-9][a-z0-9-]*' <<<"$text" | sed 's/^[ ,(]*//' | grep -E '^(-[a-z0-9]$|--)' | sort -u)
    missing=$(comm -23 <(echo "$in_helps") <(echo "$in_page"))
    extra=$(comm -13 <(echo "$in_helps") <(echo "$in_page"))
    [[ -z $missing ]] || fail "in --help but not in the page: $missing"
    [[ -z $extra ]] || fail "in the page but in no help: $extra"
    for section in OPTIONS KEYS "PICTURE TYPES" "BATCH USE" "EXIT STATUS" FILES EXAMPLES; do
        grep -q "^$section" <<<"$text" || fail "no section $section"
    done
    ;;
deb)
    need cpack
    need dpkg-deb
    need dpkg-shlibdeps
    (cd "$work" && cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >/dev/null)
    deb=$(echo "$work"/pkg/qel_*_amd64.deb)
    [[ -f $deb ]] || fail "no qel_VERSION_amd64.deb: $(ls "$work/pkg")"
    info=$(dpkg-deb -I "$deb")
    deps="libc6 libsdl2-2.0-0 libjpeg62-turbo libgif7 libimagequant0 libpng16-16 zlib1g"
    for dep in $deps; do
        grep -q "^ Depends:.*\b$dep\b" <<<"$info" || fail "Depends lacks $dep: $(grep Depends <<<"$info")"
    done
    # The C++ runtime and the unwinder are linked into the program, the modules' too
    # (the sanitizers' builds take the shared ones).
    if ! grep -q '^ Depends:.*\blibasan' <<<"$info"; then
        ! grep -qE '^ Depends:.*\b(libstdc\+\+6|libgcc-s1)\b' <<<"$info" || fail "Depends: $(grep Depends <<<"$info")"
    fi
    grep -q '^ Description: .' <<<"$info" || fail "no description"
    # No maintainer script: the modules are the program's own, not libraries for ldconfig.
    ! grep -qE '^ +[0-9]+ bytes, .* (postinst|postrm|preinst|prerm|triggers)' <<<"$info" || fail "maintainer scripts: $info"
    if command -v lintian >/dev/null; then
        tags=$(lintian --fail-on error,warning "$deb" 2>/dev/null) || fail "lintian: $tags"
        [[ -z $tags ]] || fail "lintian: $tags"
    else
        skip "needs lintian"
    fi
    # The same files as cmake --install, under /usr.
    listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)
    installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||; s|zsh/site-functions|zsh/vendor-completions|' | sort)
    [[ $listed == "$installed" ]] || fail "the package differs from the install: $(diff <(echo "$listed") <(echo "$installed"))"
    dpkg -x "$deb" "$work/deb-root"
    qel=$work/deb-root/usr/bin/qel
    "$qel" --version | grep -q '^qel ' || fail "the packaged qel does not run"
    out=$(DISPLAY= WAYLAND_DISPLAY= "$qel" --frontend window 2>&1 || true)
    [[ $out == *"there is no display"* ]] || fail "packaged window: $out"
    "$qel" --thumbnail 64 "$samples/CARD.PCX" "$work/t.png" && [[ $(png_size "$work/t.png") == "64 48" ]] ||
        fail "packaged thumbnail"
    ;;
completion)
    [[ -f /usr/share/bash-completion/bash_completion ]] || skip "needs bash-completion"
    mkdir "$work/pics" "$work/pics/sub"
    touch "$work/pics/A.PCX" "$work/pics/b.txt" "$work/pics/c.v13" "$work/pics/d.png"
    complete_line() {
        (cd "$work/pics" && bash -c 'source /usr/share/bash-completion/bash_completion; source "$0"
            COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _qel
            printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
            "$prefix/share/bash-completion/completions/qel" "$@")
    }
    expect() {
        local want=$1; shift
        local got; got=$(complete_line "$@")
        [[ $got == "$want" ]] || fail "completing '$*': '$got', not '$want'"
    }
    expect "bmp png rgb v01 v02 v11 v13 " qel --save ''
    expect "headless terminal window " qel --frontend ''
    expect "fit integer " qel --scale ''
    # Pictures and folders, not other files; after --thumbnail's picture, a PNG to write.
    expect "A.PCX c.v13 d.png sub " qel ''
    expect "A.PCX c.v13 d.png sub " qel --save png ''
    expect "d.png sub " qel --thumbnail 128 A.PCX ''
    expect "--fullscreen " qel --fu
    # The batch's own options once --save is there.
    expect "--aspect " qel --save png --as
    if command -v zsh >/dev/null; then zsh -n "$prefix/share/zsh/site-functions/_qel"; fi
    ;;
*) fail "unknown check $check" ;;
esac
