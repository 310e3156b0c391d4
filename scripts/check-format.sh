#!/usr/bin/env bash
# Lists the C++ files that differ from what clang-format 14 makes of them under .clang-format;
# fails when there is any. Formatting them: clang-format-14 -i <file>...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cd "$root"
differing=0

while IFS= read -r -d '' file; do
    if ! clang-format-14 --style=file "$file" | cmp -s - "$file"; then
        echo "$file"
        differing=$((differing + 1))
    fi
done < <(git ls-files -z -- 'source/*.cpp' 'source/*.h' 'tests/*.cpp' 'tests/*.h' 'benchmarks/*.cpp' 'benchmarks/*.h' 'tools/*.cpp' 'tools/*.h')

if [ "$differing" -gt 0 ]; then
    echo "$differing files differ from clang-format's layout" >&2
    exit 1
fi

echo "Every C++ file is formatted"
