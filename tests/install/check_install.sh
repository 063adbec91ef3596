#!/bin/bash
# Installs the built program into a fresh DESTDIR (prefix /usr) and checks it
# the way a distribution and a user meet it.
#   check_install.sh layout BUILD_DIR
#   check_install.sh run    BUILD_DIR DRIVER_LIBRARY
#   check_install.sh deb    BUILD_DIR
set -u
mode=$1 build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/murmelo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
umask 022
dest=$work/dest
app=$dest/usr/lib/murmelo
id=net.murmelo.Murmelo

install_tree() {
    DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
        || { cat "$work/install.log"; fail "cmake --install failed"; }
}

case $mode in
layout)
    install_tree
    for f in usr/lib/murmelo/Murmelo usr/lib/murmelo/flashcheck usr/lib/murmelo/English.ini \
             usr/lib/murmelo/help/step1.htm usr/lib/murmelo/help/help.css \
             usr/share/applications/$id.desktop \
             usr/share/icons/hicolor/scalable/apps/$id.svg \
             usr/share/metainfo/$id.metainfo.xml; do
        [ -f "$dest/$f" ] || fail "missing $f"
    done
    [ -x "$app/Murmelo" ] && [ -x "$app/flashcheck" ] || fail "programs not executable"
    for p in RoundButton SlimBar CompactPanel; do
        for ext in swf htm mp3; do
            [ -s "$app/SWF/$p.$ext" ] || fail "missing player file SWF/$p.$ext"
        done
    done
    # parameter files come from runs in the build folder, never from the package
    [ -z "$(find "$app/SWF" -name '*.txt')" ] || fail "parameter files were installed"
    # no working folders in the read-only program folder
    [ ! -e "$app/MP3" ] && [ ! -e "$app/MRL" ] || fail "MP3/ or MRL/ installed"
    [ -L "$dest/usr/bin/murmelo" ] || fail "bin/murmelo is not a link"
    [ "$(readlink -f "$dest/usr/bin/murmelo")" = "$(readlink -f "$app/Murmelo")" ] \
        || fail "bin/murmelo does not lead to the program"
    case $(readlink "$dest/usr/bin/murmelo") in /*) fail "launcher link is absolute";; esac
    # the entry names the launcher, the icon and the menu categories
    entry=$dest/usr/share/applications/$id.desktop
    grep -qx 'Exec=murmelo' "$entry" || fail "Exec is not the launcher"
    grep -qx "Icon=$id" "$entry" || fail "Icon is not the installed icon"
    grep -qx 'Categories=AudioVideo;Audio;Recorder;' "$entry" || fail "categories"
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml" \
        || fail "appstreamcli validate"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
        "$dest/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo does not launch the entry"
    grep -q '<svg' "$dest/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "icon is no SVG"
    ;;
run)
    driver=$3
    install_tree
    # An ordinary user meets an installed program in a folder owned by root
    # that only root may write to; the run drops to such a user ("nobody"),
    # since the superuser may write anywhere.
    user=nobody
    id -u $user >/dev/null || fail "no user $user"
    home=$work/home
    mkdir -p "$home"
    cp "$driver" "$work/driver.so"
    sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 1 sine 440 || fail "sox"
    lame --quiet -b 32 "$work/tone.wav" "$work/My Voice.mp3" || fail "lame"
    chown -R $user "$home"
    chmod 644 "$work/My Voice.mp3"
    setpriv --reuid=$user --regid=nogroup --clear-groups test -w "$app" \
        && fail "the program folder is writable for $user"
    report=$home/report.txt
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
        QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
        QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu LD_PRELOAD="$work/driver.so" \
        MURMELO_DRIVE_IMPORT="$work/My Voice.mp3" MURMELO_DRIVE_REPORT="$report" \
        timeout 120 setpriv --reuid=$user --regid=nogroup --clear-groups \
        "$dest/usr/bin/murmelo" >"$work/run.log" 2>&1
    rc=$?
    echo "--- what happened"; cat "$report" 2>/dev/null
    [ $rc -eq 0 ] || { tail -30 "$work/run.log"; fail "the program ended with $rc"; }
    grep -q '^message: Cannot create' "$report" && fail "Step 2 could not write"
    grep -q '^message: File error' "$report" && fail "generation could not write"
    grep -qx 'selected: My Voice' "$report" || fail "the import was not listed"
    data=$home/data/Murmelo
    cmp -s "$work/My Voice.mp3" "$data/MP3/My Voice.mp3" || fail "not imported into $data/MP3"
    for f in My_Voice.mp3 My_Voice.swf My_Voice.htm My_Voice_email.htm My_Voice.txt; do
        [ -s "$data/MRL/$f" ] || fail "not generated: $data/MRL/$f"
    done
    # the sample's parameter file lives in the user's copy of the players
    n=$(find "$data/SWF" -name '*.txt' | wc -l)
    [ "$n" -ge 1 ] || fail "no parameter file in $data/SWF"
    grep -q '^autostart=.*&end=yes' "$data"/SWF/*.txt || fail "parameter file content"
    [ -z "$(find "$app" -newer "$work/install.log" ! -type d)" ] || fail "the program folder changed"
    store="$home/config/Vantrel Software/Murmelo.net.reg"
    grep -qi "MP3Path.*$data/MP3/" "$store" || fail "MP3Path not saved: $(grep -i mp3path "$store")"
    ;;
deb)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" \
        >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
    deb=$(ls "$work"/pkg/murmelo_*_*.deb 2>/dev/null)
    [ -n "$deb" ] || fail "no murmelo_VERSION_ARCH.deb"
    dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # taken from the linked libraries, with versions
    for lib in libqt6widgets6 libqt6webenginewidgets6 libqt6multimedia6 libmp3lame0 libmpg123-0; do
        echo "$depends" | grep -q "$lib (>= " || fail "Depends lacks $lib"
    done
    dpkg-deb -c "$deb" >"$work/contents"
    for f in ./usr/lib/murmelo/Murmelo ./usr/lib/murmelo/SWF/RoundButton.swf \
             ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
             "./usr/bin/murmelo -> ../lib/murmelo/Murmelo"; do
        grep -qF "$f" "$work/contents" || fail "package lacks $f"
    done
    grep -q ' root/root ' "$work/contents" || fail "files not owned by root"
    ;;
*) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
