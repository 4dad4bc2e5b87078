#!/usr/bin/env bash
# End-to-end test of the hidapi backend on a real kernel HID stack: boots Debian's kernel (its
# package downloaded and unpacked, not installed) in qemu with a busybox initramfs, creates a board
# through /dev/uhid with uhid_board and runs hid_probe against it through /dev/hidraw. The board
# leaves after a few requests (an unplug during the reads). Exits 77 (skipped) with the reason
# where qemu, busybox or the kernel package cannot be had.
#
#   run.sh UHID_BOARD HID_PROBE WORK_FOLDER
set -euo pipefail
board=$(realpath "$1") probe=$(realpath "$2") work=$3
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
rm -rf kernel root && mkdir -p kernel root
dpkg-deb -x linux-image-*.deb kernel
vmlinuz=$(ls kernel/boot/vmlinuz-* | head -1)
modules=$(ls -d kernel/lib/modules/* | head -1)

# The root file system: busybox, the two programs with their libraries, the HID modules.
mkdir -p root/bin root/dev root/proc root/sys root/tmp root/modules
cp "$busybox" root/bin/busybox
for program in "$board" "$probe"; do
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
cat > root/init <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in hid hid-generic uhid; do insmod /modules/$module.ko; done
uhid_board 04D8 0043 Controller 1.2.0 3 &
for i in 1 2 3 4 5 6 7 8 9 10; do ls /dev/hidraw* >/dev/null 2>&1 && break; sleep 0.2; done
QT_QPA_PLATFORM=minimal hid_probe
echo "PROBE-STATUS $?"
poweroff -f
INIT
chmod +x root/init
(cd root && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) > initrd.gz

# Product id 0043: the kernel's HID core would ignore 04D8:0042 without the usbhid quirk.
timeout 300 qemu-system-x86_64 -m 512 -nographic -no-reboot -kernel "$vmlinuz" \
    -initrd initrd.gz -append "console=ttyS0 panic=-1 quiet" > console.log 2>&1 || true
grep -E "^(device |probe:|uhid_board:|PROBE-STATUS)" console.log | tr -d '\r' || true
grep -q "PROBE-STATUS 0" console.log
