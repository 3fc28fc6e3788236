# The main build folder's configure flags and what the demo builds in it,
# sourced by every script that builds there (scripts/test.sh,
# scripts/demo.sh, scripts/bench_tunnel.sh): with one set of flags, running
# one after the other never builds again what the other built.
zok_build_flags=(-DZOK_WARNINGS_AS_ERRORS=ON)  # with -G Ninja
zok_demo_targets=(quillor zoktun hxr5sim zokhxr5sim_port)

# zok_demo_build <build folder> [<cmake --build arguments>...]: configures
# the folder as the demo does and builds the demo's targets, showing the
# build's progress.
zok_demo_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "${zok_build_flags[@]}" >/dev/null &&
    cmake --build "$dir" --target "${zok_demo_targets[@]}" "$@"
}
