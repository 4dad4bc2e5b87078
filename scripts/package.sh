#!/usr/bin/env bash
# Builds the Debian package of both programs (a Release build with Debian's build flags, made
# into a .deb by CPack from the install rules) in build-package/, and checks it: lintian must
# find no error, and the desktop entry and the AppStream metadata must validate.
#
# With --check it then installs the package into a fresh Debian 12 root made by mmdebstrap
# from the mirror this machine's apt uses, and there runs velmarko --version, reads the board
# simulator into a snapshot and shows the manual page: a dependency the package lacks fails it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
case "${1:-}" in
"") ;;
--check) check=true ;;
*)
    echo "usage: scripts/package.sh [--check]" >&2
    exit 2
    ;;
esac
"$root/scripts/deps.sh"
tools=(dpkg-dev lintian desktop-file-utils appstream)
$check && tools+=(mmdebstrap)
"$root/scripts/deps.sh" "${tools[@]}"

build="$root/build-package"
started=$SECONDS
# Debian's flags (hardening, optimisation) as a Debian build of a package uses them, given on
# every run so that a folder configured before gets them too (CPPFLAGS go with the C++ flags).
cxxflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
cxxflags="$cxxflags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)"
ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=$cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target velmarko velmarkoset vk_compressed_docs
rm -f "$build"/velmarkoset_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/velmarkoset_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$'

echo "== lintian"
# Tags of error severity fail the package; warnings are listed (see README, "Installing").
lintian --fail-on error --display-info "$deb"
echo "== desktop entry and AppStream metadata"
desktop-file-validate "$root/linux/velmarkoset.desktop"
appstreamcli validate --no-net "$root/linux/org.example.velmarkoset.metainfo.xml"
echo "package made and checked in $((SECONDS - started)) s"
$check || exit 0

echo "== install into a fresh Debian 12 root"
started=$SECONDS
# The Debian mirror of this machine's apt sources (the first one that is not the security
# archive), in the one-line or the deb822 format.
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    tr ' ' '\n' | grep -v security | head -n 1 || true)
if [ -z "$mirror" ]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
fi
[ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$deb" "$work/velmarkoset.deb"
# What a user does first: the version, a read of the simulated board into a snapshot file,
# the manual page. The simulator takes any free port, so that nothing else on the machine
# holding 10001 gets in the way.
cat >"$work/installed.sh" <<'CHECK'
set -eu
velmarko --version
velmarkoset --version
examples=/usr/share/velmarkoset/examples
velmarko board --format $examples/motor.vkf --listen 127.0.0.1:0 >/tmp/board.out &
board=$!
for _ in $(seq 100); do
    grep -q '^listening on' /tmp/board.out && break
    sleep 0.1
done
endpoint=$(sed -n 's/^listening on //p' /tmp/board.out)
velmarko read -d /tmp --format $examples/motor.vkf --tcp "$endpoint" --fast --out /tmp/board.fmc
kill "$board"
wait "$board" || true
echo "snapshot of the simulated board: $(wc -l </tmp/board.fmc) lines, the first:"
head -n 1 /tmp/board.fmc
MANWIDTH=80 man velmarko 2>&1 | head -n 12
CHECK
mmdebstrap --variant=apt --include=man-db \
    --customize-hook="copy-in $work/velmarkoset.deb $work/installed.sh /tmp" \
    --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/velmarkoset.deb' \
    --customize-hook='chroot "$1" sh /tmp/installed.sh' \
    bookworm /dev/null "deb $mirror bookworm main"
echo "fresh root checked in $((SECONDS - started)) s"
