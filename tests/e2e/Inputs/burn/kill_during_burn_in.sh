#!/bin/bash
# Interrupts burn-ins of a 1 MB stand-in at random moments, ROUNDS times. After each run the
# executable must be exactly the old file or the new one (the burn-in dates aside, which follow
# the clock), and no work file may be left beside it.
#   kill_during_burn_in.sh KC32 FIXTURE ROUNDS SIGNAL
set -u
kc32=$1 fixture=$2 rounds=$3 signal=$4
before=1000000
"$fixture" old.exe --before $before --interface 1000 || exit 1
cp old.exe editor.exe
"$kc32" -q -beditor.exe ui > /dev/null || { echo "the uninterrupted burn-in failed"; exit 1; }
mv editor.exe new.exe
new_size=$(wc -c < new.exe)
# cmp -l counts bytes from 1: the four date and time fields are area bytes 0x3E to 0x45.
dates_from=$((before + 0x3E + 1)) dates_to=$((before + 0x45 + 1))
old=0 new=0
for round in $(seq "$rounds"); do
    cp old.exe editor.exe
    "$kc32" -q -beditor.exe ui > /dev/null &
    pid=$!
    sleep "0.$(printf %03d $((RANDOM % 150)))"
    kill -"$signal" $pid 2> /dev/null
    wait $pid
    if cmp -s old.exe editor.exe; then
        old=$((old + 1))
    elif [ "$(wc -c < editor.exe)" = "$new_size" ] &&
         cmp -l new.exe editor.exe | awk -v a=$dates_from -v b=$dates_to '$1 < a || $1 > b { bad = 1 } END { exit bad }'; then
        new=$((new + 1))
    else
        echo "round $round: editor.exe is neither the old file nor the new one"
        exit 1
    fi
    left=$(ls -A | grep -v -x -e old.exe -e new.exe -e editor.exe -e ui.ui)
    if [ -n "$left" ]; then
        echo "round $round: left behind: $left"
        exit 1
    fi
done
echo "rounds: $rounds"
echo "old file $old times, new file $new times" >&2
