#!/bin/sh
# Runs JUCE's LV2 manifest writer with a configuration folder of its own: it loads the built
# plug-in, which opens its settings and user preset folder.
set -e
here=$(dirname "$0")
XDG_CONFIG_HOME="$here/lv2-manifest-config"
export XDG_CONFIG_HOME
exec "$0.real" "$@"
