#!/usr/bin/env bash
# The built bundle loads in hostcheck and describes itself as the plug-in it
# is, both through the framework's hosting and through the module's own VST3
# factory (entry points and the class info of its two classes).
set -euo pipefail
hostcheck=$1
bundle=$2
out=$("$hostcheck" "$bundle" describe classinfo)
echo "$out"
expect() {
    grep -qxF -- "$1" <<<"$out" || { echo "missing line: $1" >&2; exit 1; }
}
expect "name: Quorvandel"
expect "vendor: Vantorisk"
expect "version: 1.0.0"
expect "category: Instrument|Synth"
expect "instrument: yes"
expect "midi-in: yes"
expect "midi-out: yes"
expect "inputs: 0"
expect "output-bus: Output (Stereo)"
# A single program is not offered to hosts as a program list, so none shows here.
expect "tail: 0"

expect "export GetPluginFactory: yes"
expect "export ModuleEntry: yes"
expect "export ModuleExit: yes"
expect "classes: 2"
# Class IDs as their four words: two fixed words, then the manufacturer code
# "Vtnk" and the plug-in code "Qvdn".
for class in 0 1; do
    if [ $class = 0 ]; then
        category="Audio Module Class"; cid="ABCDEF01 9182FAEB 56746E6B 5176646E"
    else
        category="Component Controller Class"; cid="ABCDEF01 1234ABCD 56746E6B 5176646E"
    fi
    for form in "" "wide "; do
        p="class $class $form"
        expect "${p}cid: $cid"
        expect "${p}cardinality: 2147483647"
        expect "${p}category: $category"
        expect "${p}name: Quorvandel"
        expect "${p}flags: 2"
        expect "${p}subcategories: Instrument|Synth"
        expect "${p}vendor: Vantorisk"
        expect "${p}version: 1.0.0"
        expect "${p}sdk: VST 3.8.0"
    done
done
