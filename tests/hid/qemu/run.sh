#!/usr/bin/env bash
# End-to-end test of the hidapi backend on a real kernel HID stack: boots Debian's kernel (its
# package downloaded and unpacked, not installed) in qemu with a busybox initramfs, creates a board
# through /dev/uhid with uhid_board and runs hid_probe, then "velmarko devices" and "velmarko read
# --usb 1" against it through /dev/hidraw, and "velmarko station --count 1 --record" that writes,
# reads back and records it. The board leaves after a few requests in the probe's
# run and in a second read (an unplug during the reads). Exits 77 (skipped) with the reason where
# qemu, busybox or the kernel package cannot be had.
#
#   run.sh UHID_BOARD HID_PROBE VELMARKO WORK_FOLDER
set -euo pipefail
board=$(realpath "$1") probe=$(realpath "$2") velmarko=$(realpath "$3") work=$4
skip() { echo "SKIPPED: $*"; exit 77; }

command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed (package qemu-system-x86)"
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && { ldd "$busybox" 2>&1 || true; } | grep -q "not a dynamic" \
    || skip "a static busybox is not installed (package busybox-static)"

mkdir -p "$work"
cd "$work"
if ! ls linux-image-*.deb >/dev/null 2>&1; then
    package=$(apt-cache search --names-only '^linux-image-[0-9.]+-[0-9]+-amd64-unsigned$' \
              | awk '{print $1}' | sort -V | tail -1)
    [ -n "$package" ] || skip "no linux-image-*-amd64-unsigned package is known to apt"
    apt-get download "$package" >/dev/null 2>&1 || skip "cannot download $package"
fi
# Only the kernel and the three modules, unpacked once per package (decompressing it takes a
# while).
if [ ! -e kernel/.unpacked ]; then
    rm -rf kernel && mkdir -p kernel
    dpkg-deb --fsys-tarfile linux-image-*.deb \
        | tar -x -C kernel --wildcards './boot/vmlinuz-*' '*/hid.ko*' '*/hid-generic.ko*' '*/uhid.ko*'
    touch kernel/.unpacked
fi
rm -rf root && mkdir -p root
vmlinuz=$(ls kernel/boot/vmlinuz-* | head -1)
modules=$(ls -d kernel/lib/modules/* | head -1)

# The root file system: busybox, the two programs with their libraries, the HID modules.
mkdir -p root/bin root/dev root/proc root/sys root/tmp root/modules
cp "$busybox" root/bin/busybox
for program in "$board" "$probe" "$velmarko"; do
    cp "$program" root/bin/
    for library in $(ldd "$program" | awk '/=> \//{print $3} /^[ \t]*\//{print $1}'); do
        mkdir -p "root$(dirname "$library")"
        cp -L "$library" "root$library"
    done
done
for module in hid hid-generic uhid; do
    file=$(find "$modules" -name "$module.ko*" | head -1)
    [ -n "$file" ] || skip "the kernel package has no $module module"
    case "$file" in
        *.xz) xz -dc "$file" > "root/modules/$module.ko" ;;
        *.zst) zstd -dqc "$file" > "root/modules/$module.ko" ;;
        *) cp "$file" "root/modules/$module.ko" ;;
    esac
done
# Blocks 3 to 5; the board answers block B with the bytes B 1 2 3 4 5, so First reads $0301,
# Second $0203 and Third 5.
cat > root/board.vkf <<'FORMAT'
@Qemu board
!V$04D8
!D$0043
!T20
!C2
[Board]
>3
First:val2:1:0:65535:0
>4
Second:val2:3:0:65535:0
>5
Third:val1:6:0:255:0
FORMAT
cat > root/init <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin HOME=/tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp/docs
for module in hid hid-generic uhid; do insmod /modules/$module.ko; done
plugged() { for i in $(seq 1 50); do ls /dev/hidraw* >/dev/null 2>&1 && return; sleep 0.1; done; }
unplugged() { for i in $(seq 1 50); do ls /dev/hidraw* >/dev/null 2>&1 || return; sleep 0.1; done; }

uhid_board 04D8 0043 Controller 1.2.0 3 &
plugged
QT_QPA_PLATFORM=minimal hid_probe
echo "PROBE-STATUS $?"
wait
unplugged

uhid_board 04D8 0043 Controller 1.2.0 &
board=$!
plugged
velmarko devices --format /board.vkf | sed 's/^/DEVICES: /'
velmarko read -d /tmp/docs --usb 1 --format /board.vkf --out /tmp/board.fmc
echo "READ-STATUS $?"
sed 's/^/SNAPSHOT: /' /tmp/board.fmc
kill $board
wait
unplugged

# The production-line station configures the board plugged in, reads it back and records it.
uhid_board 04D8 0043 Controller 1.2.0 &
board=$!
plugged
printf '$03, 1, 0,"First",1000\r\n$04, 3, 0,"Second",2000\r\n$05, 6, 0,"Third",7\r\n' > /tmp/station.fmc
velmarko station -d /tmp/docs --format /board.vkf --in /tmp/station.fmc --verify --count 1 \
    --record /tmp/record.jsonl > /tmp/station.out
echo "STATION-STATUS $?"
sed 's/^/STATION: /' /tmp/station.out
sed 's/^/RECORD: /' /tmp/record.jsonl
kill $board
wait
unplugged

# The board leaves after two requests: the read of three blocks loses it on the way.
uhid_board 04D8 0043 Controller 1.2.0 2 &
plugged
velmarko read -d /tmp/docs --usb 1 --format /board.vkf --out /tmp/lost.fmc
echo "UNPLUG-STATUS $?"
[ -e /tmp/lost.fmc ] && echo "UNPLUG-FILE: written" || echo "UNPLUG-FILE: none"
poweroff -f
INIT
chmod +x root/init
# Not compressed: unpacking is quicker for the emulated machine than inflating.
(cd root && find . | "$busybox" cpio -o -H newc 2>/dev/null) > initrd.cpio

# Product id 0043: the kernel's HID core would ignore 04D8:0042 without the usbhid quirk.
# Software emulation only: under KVM in a machine that is itself virtual the guest can stop
# before its first line (seen with /dev/kvm present but no virtualisation flag on the CPU), and
# the whole run takes about half a minute emulated.
timeout 300 qemu-system-x86_64 -accel tcg -m 768 -nographic -no-reboot \
    -kernel "$vmlinuz" -initrd initrd.cpio -append "console=ttyS0 panic=-1 quiet" > console.log 2>&1 || true
tr -d '\r' < console.log > guest.log
grep -E "^(device |probe:|uhid_board:|PROBE-STATUS|DEVICES:|velmarko|READ-STATUS|SNAPSHOT:|STATION|RECORD:|UNPLUG)" \
    guest.log || true

failed=0
expect() {
    grep -qxF -- "$1" guest.log || { echo "FAILED: no line \"$1\""; failed=1; }
}
expect "PROBE-STATUS 0"
expect "DEVICES: Controller 1.2.0 VID 04D8 PID 0043"
expect "DEVICES: Tcp connection"
expect "READ-STATUS 0"
expect 'SNAPSHOT: $03, 1, 0,"First",769'
expect 'SNAPSHOT: $04, 3, 0,"Second",515'
expect 'SNAPSHOT: $05, 6, 0,"Third",5'
# A line that must be there in part: a pattern of grep -E.
expect_match() {
    grep -qE -- "$1" guest.log || { echo "FAILED: no line matching \"$1\""; failed=1; }
}
expect "STATION-STATUS 0"
expect_match '^STATION: PASS Controller \(serial 1\.2\.0\) 3 blocks [0-9.]+ s \[1 passed, 0 failed\]$'
expect_match '^RECORD: \{"time": "[0-9T:-]+Z", "station": "[^"]*", "serial": "1\.2\.0", "path": "/dev/hidraw[0-9]+", "vendor_id": 1240, "product_id": 67, "format": "board\.vkf", "snapshot": "station\.fmc", "snapshot_sha256": "[0-9a-f]{64}", "result": "pass", "blocks": 3, "failed_blocks": \[\], "verify": true, "seconds": [0-9.]+\}$'
expect "UNPLUG-STATUS 3"
expect "UNPLUG-FILE: none"
exit $failed
