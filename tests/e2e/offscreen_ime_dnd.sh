#!/usr/bin/env bash
# Kovrel's off-screen window with an input method and with OLE drag and
# drop, worked from a second program (osr_probe.exe) as other applications
# and the system would. Ends with File, Exit, which must give exit code 0.
#
#   offscreen_ime_dnd.sh <Kovrel.exe> <case> <screenshot folder> <osr_probe.exe>
#
# <case>:
#   ime        a composition reaches a focused field underlined, is
#              committed, and a second one is cancelled
#   drop       text, then a file, dragged from the probe onto the page
#   drag-out   a link dragged out of the page drops its URL and text into
#              the probe's window
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3
probe=$4

e2e_make_work
e2e_unmanaged_windows

osr=--off-screen-rendering-enabled
# The page's top-left corner on the screen (the menu bar is above it).
page_top=60

run_probe() {
  "$e2e_runner" "$probe" "$@"
}

case $case_name in
  ime)
    url=$(e2e_data_url '<title>ready</title><body style="margin:0">
<input id=f style="position:absolute;left:20px;top:20px;width:700px;height:80px;font-size:48px">
<script>var composing = false;
function show() { document.title = (composing ? "composing:" : "text:") + f.value; }
f.oninput = show;
f.addEventListener("compositionstart", function() { composing = true; show(); });
f.addEventListener("compositionend", function() {
  composing = false; setTimeout(show); });
</script></body>')
    e2e_start "$osr" "--url=$url"
    e2e_wait_for_title ready
    sleep 2
    xdotool mousemove 300 $((page_top + 60)) click 1
    sleep 0.5
    run_probe ime compose || e2e_fail "the probe could not compose"
    e2e_wait_for_title 'composing:Kovrél' 20
    sleep 1
    e2e_shot ime_composing
    run_probe ime commit || e2e_fail "the probe could not commit"
    e2e_wait_for_title 'text:Kovrél' 20
    sleep 1
    e2e_shot ime_committed
    run_probe ime compose || e2e_fail "the probe could not compose"
    e2e_wait_for_title 'composing:KovrélKovrél' 20
    run_probe ime cancel || e2e_fail "the probe could not cancel"
    e2e_wait_for_title 'text:Kovrél' 20
    ;;

  drop)
    printf 'twelve bytes' >"$work/dropped file.txt"
    file=$(e2e_windows_path "$work/dropped file.txt")
    url=$(e2e_data_url '<title>ready</title><body style="margin:0;height:100vh">
<script>document.body.ondragover = function(e) { e.preventDefault();
  e.dataTransfer.dropEffect = "copy"; };
document.body.ondrop = function(e) { e.preventDefault();
  var f = e.dataTransfer.files[0];
  document.title = f ? "file:" + f.name + ":" + f.size
                     : "text:" + e.dataTransfer.getData("text/plain");
  document.body.textContent = document.title; };
</script><p style="font-size:40px">drop here</p></body>')
    e2e_start "$osr" "--url=$url"
    e2e_wait_for_title ready
    sleep 2
    out=$(run_probe drop-text 'Dropped words' 400 300) ||
      e2e_fail "the text drag did not drop: $out"
    e2e_wait_for_title 'text:Dropped words' 20
    grep -q 'effect=1' <<<"$out" ||
      e2e_fail "the window answered another effect than copy: $out"
    sleep 1
    e2e_shot drop_text
    out=$(run_probe drop-file "$file" 400 300) ||
      e2e_fail "the file drag did not drop: $out"
    e2e_wait_for_title 'file:dropped file.txt:12' 20
    sleep 1
    e2e_shot drop_file
    ;;

  drag-out)
    url=$(e2e_data_url '<title>ready</title><body style="margin:0">
<a href="http://example.test/dragged" style="font-size:60px;position:absolute;left:20px;top:20px">Dragged link</a>
<button onclick="document.title = &quot;clicked&quot;" style="position:absolute;left:20px;top:200px;width:200px;height:60px">Click</button>
</body>')
    e2e_start "$osr" "--url=$url"
    e2e_wait_for_title ready
    sleep 2
    run_probe catch 1000 600 40 >"$work/catch.txt" 2>&1 &
    catcher=$!
    deadline=$((SECONDS + 30))
    until grep -q ready "$work/catch.txt"; do
      [ $SECONDS -lt $deadline ] || e2e_fail "the catcher did not start"
      sleep 0.3
    done
    e2e_shot drag_out_before
    xdotool mousemove 150 $((page_top + 55))
    xdotool mousedown 1
    for step in $(seq 1 20); do
      xdotool mousemove $((150 + step * 50)) $((page_top + 55 + step * 30))
      sleep 0.1
    done
    sleep 0.5
    xdotool mouseup 1
    wait "$catcher" || e2e_fail "nothing dropped: $(cat "$work/catch.txt")"
    # The probe writes Windows line ends.
    tr -d '\r' <"$work/catch.txt" >"$work/caught.txt"
    grep -qx 'url=http://example.test/dragged|Dragged link' "$work/caught.txt" ||
      e2e_fail "the link did not arrive: $(cat "$work/catch.txt")"
    grep -qx 'text=http://example.test/dragged' "$work/caught.txt" ||
      e2e_fail "the link's text did not arrive: $(cat "$work/catch.txt")"
    # The page goes on taking clicks after its drag.
    xdotool mousemove 120 $((page_top + 230)) click 1
    e2e_wait_for_title clicked 20
    e2e_shot drag_out_after
    ;;

  *) e2e_fail "unknown case: $case_name" ;;
esac

e2e_exit_by_menu
echo "$case_name: checked, exit code 0"
