#!/usr/bin/env bash
# Checks that a module exports exactly the four COM server entry points.
set -euo pipefail
got=$(nm -D --defined-only "$1" | awk '$2 ~ /[TtWw]/ {print $3}' | sort | tr '\n' ' ')
want="DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer "
if [ "$got" != "$want" ]; then
    echo "exports: $got"
    echo "wanted:  $want"
    exit 1
fi
