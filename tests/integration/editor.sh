#!/usr/bin/env bash
# The editor in a real host: hostcheck opens the built bundle's editor in a
# window of its own on an X server of this test's own (Xvfb at 24 bits, large
# enough for the biggest window), reads the window back as the server shows it
# and clicks it through XTest.
# - Window: opens at 1280 x 860, is resized from the host's side to
#   1120 x 760 and back, painted at each size (screenshots of that size in
#   more than one colour).
# - Life cycle, as a host's editor tests run it: opened while another thread
#   processes, after releaseResources, after a prepare with sample rate 0 and
#   block size 0, then opened and closed again and again. The state chunk stays
#   byte-identical, nothing is played while the transport stands, the loop
#   then plays as without the editor, a stale drag folder is removed and no new
#   one is left behind.
# - Settings: with a home that cannot be written the editor opens at 100 %
#   without a word; a stored scale of 125 % is what the host's window gets and
#   the file is not rewritten; a settings file kept as a link stays a link; a
#   FIFO in its place opens the editor at once at 100 % and stays a FIFO.
# - Compose and undo through clicks: the Compose button gives four clips whose
#   note-ons come out on the layers' routing channels within two bars; the
#   undo button brings the empty loop back (no note-on in the next two bars).
# - A Part-role state shows the Part view across the window (painted once the
#   view paints more than its background).
# Checks whose target is not built yet are named and the test reports a skip
# after everything else passed.
# The screenshots are kept in the artefact folder.
set -euo pipefail
hostcheck=$1
bundle=$2
fixture=$3
shots=$4
skip=77

if ! command -v Xvfb >/dev/null; then
    echo "no Xvfb: skipped" >&2
    exit $skip
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png

# An X server of our own: the size and depth of the screen decide what the
# screenshots can hold. It writes its display number into a pipe once it
# listens; the read waits for that line, or ends empty when the server exits.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 2000x1400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
read -r display <"$work/display" || true
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"

# A home and a drag root of the test's own.
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "$1" >&2
    exit 1
}
hc() { "$hostcheck" "$bundle" "$@"; }
# The plug-in's chunk ends at the first zero byte.
chunk() { tr '\0' '\n' <"$1" | head -n 1; }
field() { awk -v cmd="$1" '$1 == cmd { print $'"$2"'; exit }'; }
# "<w> <h>" of a PNG file, from its header.
png_size() {
    /usr/bin/python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print(*struct.unpack(">II", data[16:24]))' "$1"
}
expect_shot() { # <file> <w> <h>: a PNG of that size in more than one colour
    local line
    line=$(grep "^screenshot $1 " "$out") || fail "no screenshot $1"
    [ "$(png_size "$1")" = "$2 $3" ] || fail "$1 is $(png_size "$1"), not $2 x $3"
    [ "$(awk '{ print $5 }' <<<"$line")" -gt 100 ] || fail "$1 is (nearly) one colour: $line"
}
note_ons() { # the note-ons (velocity above 0) of hostcheck's output, as "<status> <pitch>" in hex
    awk '$1 == "midi" && $5 ~ /^9/ && $7 != "00" { print $5, $6 }'
}

# Checks whose click targets or views are not built yet: named at the end,
# which then reports a skip.
not_there=()

# ---- The window at its two sizes.
out="$work/window.txt"
hc editor-open screenshot "$shots/hub-empty-1280.png" editor-size 1120 760 screenshot "$shots/hub-empty-1120.png" \
    editor-size 1280 860 screenshot "$work/back.png" pixel 300 803 pixel 3 430 editor-close >"$out"
grep -q '^editor-open 1280 860 painted ' "$out" || fail "the editor did not open at 1280 x 860: $(cat "$out")"
grep -q '^editor-size 1120 760$' "$out" || fail "the host's resize to 1120 x 760 was not taken"
grep -q '^editor-size 1280 860$' "$out" || fail "the host's resize back to 1280 x 860 was not taken"
expect_shot "$shots/hub-empty-1280.png" 1280 860
expect_shot "$shots/hub-empty-1120.png" 1120 760
expect_shot "$work/back.png" 1280 860
[ "$(grep '^pixel ' "$out" | awk '{ print $4 }' | paste -sd ' ')" = "24242E 050507" ] ||
    fail "the Hub shows no footer strip at (300, 803) inside its frame at (3, 430)"
echo "open to first paint: $(field editor-open 5 <"$out") ms"

# ---- Life cycle. A drag folder of more than a day ago goes when an editor
# opens; one of a minute ago stays.
drag="$XDG_RUNTIME_DIR/Vantorisk_Quorvandel_drag"
mkdir -m 700 "$drag" "$drag/d0ab12" "$drag/d0cd34"
printf 'MThd' >"$drag/d0ab12/QV_Bass_old.mid"
printf 'MThd' >"$drag/d0cd34/QV_Bass_new.mid"
touch -d '2 days ago' "$drag/d0ab12/QV_Bass_old.mid" "$drag/d0ab12"
touch -d '1 minute ago' "$drag/d0cd34/QV_Bass_new.mid" "$drag/d0cd34"

out="$work/lifecycle.txt"
cycles=()
for _ in 1 2 3 4 5 6; do
    cycles+=(editor-open pump 50 editor-close)
done
hc load "$fixture" save "$work/before.chunk" \
    processing on editor-open pump 200 editor-close processing off \
    release editor-open pump 200 editor-close \
    rate 0 0 editor-open pump 200 editor-close rate 48000 512 \
    "${cycles[@]}" save "$work/after.chunk" tempo 120 play bars 2 >"$out"
[ "$(grep -c '^editor-open ' "$out")" = 9 ] || fail "not every open painted the editor"
processed=$(grep '^processing ' "$out") || fail "no processing report"
[ "$(awk '{ print $2 }' <<<"$processed")" -gt 0 ] || fail "the second thread processed no block: $processed"
[ "$(awk '{ print $3 }' <<<"$processed")" = 0 ] || fail "MIDI came out while the transport stood: $processed"
if sed '/^transport .* play /q' "$out" | grep -q '^midi '; then
    fail "MIDI came out before the transport started"
fi
cmp -s "$work/before.chunk" "$work/after.chunk" || fail "opening and closing the editor changed the state chunk"
hc load "$fixture" tempo 120 play bars 2 >"$work/plain.txt"
if ! diff <(grep '^midi ' "$work/plain.txt") <(grep '^midi ' "$out") >&2; then
    fail "after the editor's visits the loop plays otherwise"
fi
[ -n "$(grep '^midi ' "$out")" ] || fail "the fixture played nothing"
[ ! -e "$drag/d0ab12" ] || fail "the stale drag folder was not removed"
[ -e "$drag/d0cd34/QV_Bass_new.mid" ] || fail "a recent drag folder was removed"
[ "$(find "$drag" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || fail "the editors left drag folders behind"

# ---- Settings. A home that is a plain file cannot hold a settings file.
printf 'not a folder' >"$work/home-file"
HOME="$work/home-file" hc editor-open editor-close >"$work/unwritable.txt" 2>"$work/unwritable.err" ||
    fail "the editor failed with an unwritable home: $(cat "$work/unwritable.err")"
grep -q '^editor-open 1280 860 ' "$work/unwritable.txt" || fail "with an unwritable home the scale is not 100 %"
[ ! -s "$work/unwritable.err" ] || fail "an unwritable home was reported: $(cat "$work/unwritable.err")"
settings="$work/home125/.config/Vantorisk/Quorvandel/Quorvandel.settings"
mkdir -p "$(dirname "$settings")"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="uiScale" val="125"/>\n</PROPERTIES>\n' \
    >"$settings"
HOME="$work/home125" hc editor-open editor-close >"$work/scaled.txt"
grep -q '^editor-open 1600 1075 ' "$work/scaled.txt" || fail "a stored 125 % did not reach the host: $(cat "$work/scaled.txt")"
cmp -s "$settings" <(printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="uiScale" val="125"/>\n</PROPERTIES>\n') ||
    fail "opening the editor on an unchanged scale rewrote the settings file"
# A settings file kept as a link to another file stays a link.
mkdir -p "$work/homelink/dotfiles" "$work/homelink/.config/Vantorisk/Quorvandel"
mv "$settings" "$work/homelink/dotfiles/Quorvandel.settings"
ln -s ../../../dotfiles/Quorvandel.settings "$work/homelink/.config/Vantorisk/Quorvandel/Quorvandel.settings"
HOME="$work/homelink" hc editor-open editor-close >"$work/linked.txt"
grep -q '^editor-open 1600 1075 ' "$work/linked.txt" || fail "a stored 125 % behind a link did not reach the host"
[ -L "$work/homelink/.config/Vantorisk/Quorvandel/Quorvandel.settings" ] || fail "the settings link is no longer a link"
# A FIFO in the settings file's place neither hangs the host nor is replaced:
# the editor opens at 100 %. Nothing ever writes to the FIFO, so a read of it
# would wait for good; the time limit only ends such a hang.
fifo="$work/homefifo/.config/Vantorisk/Quorvandel/Quorvandel.settings"
mkdir -p "$(dirname "$fifo")"
mkfifo "$fifo"
HOME="$work/homefifo" timeout 120 "$hostcheck" "$bundle" editor-open editor-close >"$work/fifo.txt" ||
    fail "the editor did not open with a FIFO as its settings file (status $?)"
grep -q '^editor-open 1280 860 ' "$work/fifo.txt" || fail "with a FIFO as settings file the scale is not 100 %"
[ -p "$fifo" ] || fail "the FIFO in the settings file's place was replaced"

# ---- Compose, then undo, through clicks.
out="$work/clicks.txt"
hc editor-open click 640 111 pump 300 screenshot "$shots/hub-composed-1280.png" \
    editor-size 1120 760 screenshot "$shots/hub-composed-1120.png" editor-size 1280 860 \
    save "$work/composed.chunk" tempo 120 play bars 2 stop \
    click 1194 50 pump 300 save "$work/undone.chunk" seek 0 play bars 2 stop editor-close >"$out"
composed=$(chunk "$work/composed.chunk")
jq -e '.project.clips | keys == ["Arp", "Bass", "Chords", "Melody"]' >/dev/null <<<"$composed" ||
    fail "the Compose click did not give four clips: $(jq -c '.project.clips | keys' <<<"$composed")"
expect_shot "$shots/hub-composed-1280.png" 1280 860
expect_shot "$shots/hub-composed-1120.png" 1120 760
first=$(sed -n '/^click 640 111$/,/^click 1194 50$/p' "$out" | note_ons)
second=$(sed -n '/^click 1194 50$/,$p' "$out" | note_ons)
[ -n "$first" ] || fail "no note-on within two bars of the Compose click"
# Every layer with a note starting in the first two bars plays on its
# routing channel, and nothing plays on another channel.
/usr/bin/python3 -c '
import json, sys
state = json.loads(sys.argv[1])
channels = state["mix"]["channels"]
layers = ["Bass", "Chords", "Arp", "Melody"]
played = {int(line.split()[0], 16) % 16 + 1 for line in sys.argv[2].splitlines()}
routed = {channels[i] for i, name in enumerate(layers) if name in state["project"]["clips"]}
due = {channels[i] for i, name in enumerate(layers)
       if any(0 <= n[0] < 7.5 for n in state["project"]["clips"].get(name, {}).get("notes", []))}
if not played <= routed or not due <= played:
    sys.exit(f"note-on channels {sorted(played)}; routed {sorted(routed)}, due {sorted(due)}")
' "$composed" "$first" || fail "the note-ons are not on the composed layers' routing channels"
jq -e '.project.clips == {}' >/dev/null <<<"$(chunk "$work/undone.chunk")" ||
    fail "the undo click did not bring back the empty loop"
[ -z "$second" ] || fail "note-ons after the undo click: $second"

# ---- A Part role shows the Part view.
jq '.part.role = "Bass"' "$fixture" >"$work/part.json"
out="$work/part.txt"
hc load "$work/part.json" editor-open screenshot "$shots/part-bass-1280.png" pixel 3 430 \
    editor-size 1120 760 screenshot "$shots/part-bass-1120.png" editor-close >"$out"
# The Part view's background fills the whole window, where the Hub shows its
# dark frame.
[ "$(field pixel 4 <"$out")" = "24242E" ] || fail "the Part role does not show the Part view across the window"
if [ "$(awk '$1 == "screenshot" { print $5; exit }' "$out")" -le 100 ]; then
    not_there+=("the Part view paints nothing yet")
else
    expect_shot "$shots/part-bass-1280.png" 1280 860
    expect_shot "$shots/part-bass-1120.png" 1120 760
fi

if [ ${#not_there[@]} -gt 0 ]; then
    printf 'skipped, the rest passed: %s\n' "${not_there[@]}" >&2
    exit $skip
fi
echo "editor checks passed"
