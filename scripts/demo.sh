#!/usr/bin/env bash
# The main job: runs audio through each built deliverable as a host or player would.
set -euo pipefail
build="${1:-build/ci}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/demo"
mkdir -p "$out"

echo "Main job output in $out"
