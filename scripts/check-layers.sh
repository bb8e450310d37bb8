#!/usr/bin/env bash
# Fails when a source file (or a form's custom widget) includes a folder above its own layer. The layers, from the bottom:
# platform <- core <- the features (ledgers, reports, mail, tools) <- shell <- main.cpp. A feature
# never includes another feature; it reaches one through an interface of core.
set -euo pipefail
src_dir=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

rank() {
    case $1 in
        platform) echo 0 ;;
        core) echo 1 ;;
        ledgers | reports | mail | tools) echo 2 ;;
        shell) echo 3 ;;
        *) echo 4 ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    relative=${file#"$src_dir"/}
    from=${relative%%/*}
    [ "$from" = "$relative" ] && from=main
    from_rank=$(rank "$from")
    while IFS=: read -r line target; do
        to=${target%%/*}
        to_rank=$(rank "$to")
        if [ "$to_rank" -gt "$from_rank" ] || { [ "$to_rank" -eq 2 ] && [ "$from_rank" -eq 2 ] && [ "$to" != "$from" ]; }; then
            echo "$relative:$line: $from includes $target" >&2
            status=1
        fi
    done < <(awk 'match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+\/[^"]*"/) {
                      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target); print FNR ":" target }
                  match($0, /<header>[a-z]+\/[^<]*<\/header>/) {
                      target = substr($0, RSTART + 8, RLENGTH - 17); print FNR ":" target }' "$file")
done < <(find "$src_dir" \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) -print0)

if [ $status -ne 0 ]; then
    echo "Includes must point down the layers: platform <- core <- ledgers, reports, mail, tools <- shell <- main." >&2
fi
exit $status
