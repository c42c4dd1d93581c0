#!/usr/bin/env bash
# The built bundle loads in hostcheck and describes itself as the plug-in it is.
set -euo pipefail
hostcheck=$1
bundle=$2
out=$("$hostcheck" "$bundle" describe)
echo "$out"
expect() {
    grep -qxF -- "$1" <<<"$out" || { echo "missing line: $1" >&2; exit 1; }
}
expect "name: Quorvandel"
expect "vendor: Vantorisk"
expect "version: 1.0.0"
expect "category: Instrument|Synth"
expect "instrument: yes"
expect "midi-out: yes"
expect "output-bus: Output (Stereo)"
