# Shared by the build and test scripts.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

# The compiler cache lives in the build folder unless the caller shares one.
export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# configure BUILD_DIR [cmake arguments...]
configure()
{
    local dir="$1"
    shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@"
}
