#!/usr/bin/env bash
# Fails when a shipped program or component holds a piece of the tests' failure switch: any symbol,
# static or dynamic, named after it (PanneEssai, and the entry points QelPanneEssaiAvant /
# QelPanneEssaiFin the engines' send hook looks for). The switch belongs to the test programs only.
# Usage: InterrupteurAbsent.sh <program or module>...
set -euo pipefail
echec=0
for fichier in "$@"; do
    if [ ! -f "$fichier" ]; then
        echo "absent : $fichier (construire les programmes livrés d'abord)" >&2
        echec=1
        continue
    fi
    # The static table may be stripped; the dynamic one is what a loaded module could find.
    symboles=$( { nm -C "$fichier" 2>/dev/null || true; nm -D -C "$fichier" 2>/dev/null || true; } | grep -i 'PanneEssai' || true)
    if [ -n "$symboles" ]; then
        echo "$fichier contient l'interrupteur de pannes des essais :" >&2
        sort -u <<<"$symboles" | head -20 >&2
        echec=1
    fi
done
exit $echec
