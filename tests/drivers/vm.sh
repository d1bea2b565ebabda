#!/usr/bin/env bash
# Runs one command as root in a QEMU guest that boots Debian's kernel with three real serial drivers, each port's
# far end inside the guest too: 8250 (QEMU's isa-serial), ftdi_sio (QEMU's usb-serial) and cdc_acm (a USB gadget
# on dummy_hcd). The guest's root is the host's, read-only under a tmpfs, so the command sees this tree at the same
# path and starts in it. Prints the command's output and exits with its status; fails if the guest does not finish
# within the time-out. README.md beside this script names the devices and the variables that point to them.
# Usage: bash tests/drivers/vm.sh [--timeout SECONDS] -- COMMAND...   (default 300 s, boot included)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source scripts/lib.sh

usage() {
    echo "usage: bash tests/drivers/vm.sh [--timeout SECONDS] -- COMMAND..." >&2
    exit 2
}

timeout=300
while [ $# -gt 0 ]; do
    case $1 in
        --timeout) [ $# -ge 2 ] || usage; timeout=$2; shift 2 ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[ $# -gt 0 ] || usage
[[ $timeout =~ ^[1-9][0-9]*$ ]] || usage
# The guest init's path travels on the kernel's command line, whose words are split at spaces.
[[ $root != *[[:space:]]* ]] || { echo "vm.sh: the tree's path $root has a space in it" >&2; exit 1; }

state=$root/build/drivers-vm
# The trap ends QEMU and socat; should vm.sh be killed outright, they end by themselves this long after it started.
limit=$((timeout + 30))
# Enough to reach the host's root; the guest loads everything else with modprobe from there.
modules=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio
         netfs fscache 9p overlay)

# The newest kernel in /boot that has its modules: the running kernel may be another one, a container's host's.
kernel_release() {
    local kernel release=""
    for kernel in $(printf '%s\n' /boot/vmlinuz-* | sort -V); do
        [ -d "/lib/modules/${kernel#/boot/vmlinuz-}" ] && release=${kernel#/boot/vmlinuz-}
    done
    [ -n "$release" ] || { echo "vm.sh: no kernel in /boot with its modules (apt-get install linux-image-amd64)" >&2; exit 1; }
    echo "$release"
}

# module_file RELEASE NAME: the module's file, which modinfo finds whatever its directory or compression.
module_file() {
    modinfo -k "$1" -n "$2"
}

# prepare_boot RELEASE: makes $state/kernel and $state/initramfs.cpio, unless the ones there were made from the
# same kernel, busybox, modules and /init.
prepare_boot() {
    local release=$1 files=() module key
    for module in "${modules[@]}"; do
        files+=("$(module_file "$release" "$module")")
    done
    key=$(sha256sum "/boot/vmlinuz-$release" /bin/busybox tests/drivers/initramfs-init.sh "${files[@]}" | sha256sum)
    [ "$(cat "$state/boot.key" 2> /dev/null)" = "$key" ] && return
    mkdir -p "$state"
    rm -f "$state/boot.key"
    # Made aside and moved into place, so that a guest starting meanwhile boots a whole kernel and initramfs.
    unpack_kernel "/boot/vmlinuz-$release" "$state/kernel.$$"
    make_initramfs "$release" "$state/initramfs.cpio.$$"
    mv "$state/kernel.$$" "$state/kernel"
    mv "$state/initramfs.cpio.$$" "$state/initramfs.cpio"
    echo "$key" > "$state/boot.key"
}

# unpack_kernel FROM TO: the kernel without its compression, which QEMU boots directly (PVH): under TCG the
# kernel's own decompression takes about 6 s of every boot. A kernel not compressed with xz is copied as it is.
unpack_kernel() {
    local offset
    offset=$(LC_ALL=C grep -obUa -m1 $'\xfd7zXZ' "$1" | head -1 | cut -d: -f1) || true
    if [ -n "$offset" ]; then
        # xz stops reading after the kernel: a pipe would end tail with SIGPIPE.
        xz -dc --single-stream < <(tail -c +$((offset + 1)) "$1") > "$2"
    else
        cp "$1" "$2"
    fi
}

# make_initramfs RELEASE TO: busybox, the modules in the order of their dependencies, and initramfs-init.sh as /init.
make_initramfs() {
    local release=$1 stage applet module
    stage=$(mktemp -d "$state/initramfs.XXXXXX")
    mkdir "$stage/bin" "$stage/dev" "$stage/modules"
    cp /bin/busybox "$stage/bin/"
    for applet in $(/bin/busybox --list); do
        [ "$applet" = busybox ] || ln -s busybox "$stage/bin/$applet"
    done
    cp tests/drivers/initramfs-init.sh "$stage/init"
    chmod 755 "$stage/init"
    for module in "${modules[@]}"; do
        unpack_module "$(module_file "$release" "$module")" "$stage/modules/$module.ko"
        echo "$module" >> "$stage/modules/order"
    done
    (cd "$stage" && find . | cpio -o -H newc -R 0:0 --quiet) > "$2"
    rm -rf "$stage"
}

# unpack_module FROM TO: busybox's insmod takes only plain modules.
unpack_module() {
    case $1 in
        *.ko.xz) xz -dc "$1" > "$2" ;;
        *.ko.zst) zstd -qdc "$1" > "$2" ;;
        *.ko.gz) gzip -dc "$1" > "$2" ;;
        *) cp "$1" "$2" ;;
    esac
}

# link_pair DIR NAME: a pair of joined ptys, DIR/NAME for the emulated port and DIR/NAME-far for the virtio
# console that is its far end in the guest.
link_pair() {
    timeout "$limit" socat "pty,link=$1/$2,raw,echo=0" "pty,link=$1/$2-far,raw,echo=0" &
    pids+=("$!")
    if ! wait_for_file 10 "$1/$2" "$!" || ! wait_for_file 10 "$1/$2-far" "$!"; then
        echo "vm.sh: socat did not make the ptys for $2" >&2
        exit 1
    fi
}

# start_guest DIR: starts QEMU with DIR/out as the shared folder, its console in DIR/console.log.
start_guest() {
    local run=$1
    timeout "$limit" qemu-system-x86_64 -machine pc -cpu max -m 2048 -smp 2 -nographic -nodefaults -no-reboot \
        -kernel "$state/kernel" -initrd "$state/initramfs.cpio" \
        -append "console=ttyS0 quiet panic=-1 clocksource=tsc tsc=reliable comline_init=$root/tests/drivers/guest-init.sh" \
        -serial "file:$run/console.log" \
        -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
        -device virtio-9p-pci,fsdev=root,mount_tag=hostroot \
        -fsdev "local,id=out,path=$run/out,security_model=none" \
        -device virtio-9p-pci,fsdev=out,mount_tag=out \
        -chardev "serial,id=uart,path=$run/8250" -device isa-serial,chardev=uart,index=1 \
        -device qemu-xhci,id=xhci \
        -chardev "serial,id=ftdi,path=$run/ftdi" -device usb-serial,bus=xhci.0,chardev=ftdi \
        -device virtio-serial-pci \
        -chardev "serial,id=uart-far,path=$run/8250-far" -device virtconsole,chardev=uart-far,name=8250-far \
        -chardev "serial,id=ftdi-far,path=$run/ftdi-far" -device virtconsole,chardev=ftdi-far,name=ftdi-far \
        < /dev/null > "$run/qemu.log" 2>&1 &
    qemu=$!
    pids+=("$qemu")
}

ended() {
    ! kill -0 "$1" 2> /dev/null
}

# show_output DIR: what the command wrote, its output on ours and its errors on ours.
show_output() {
    cat "$1/out/stdout" 2> /dev/null || true
    cat "$1/out/stderr" >&2 2> /dev/null || true
}

# show_failure DIR MESSAGE: why there is no exit status to give, with the end of the guest's console and QEMU's
# messages.
show_failure() {
    echo "vm.sh: $2; the guest's console ended with:" >&2
    tail -n 30 "$1/console.log" >&2 2> /dev/null || true
    [ ! -s "$1/qemu.log" ] || { echo "QEMU said:" >&2; cat "$1/qemu.log" >&2; }
    exit 1
}

# The processes go before their ptys and shared folder.
cleanup() {
    end_process "${pids[@]}"
    rm -rf "$run" "$state/kernel.$$" "$state/initramfs.cpio.$$"
}
pids=()
run=""
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

release=$(kernel_release)
prepare_boot "$release"
run=$(mktemp -d "$state/run.XXXXXX")
mkdir "$run/out"
printf '%s\0' "$@" > "$run/out/command"
link_pair "$run" 8250
link_pair "$run" ftdi
start_guest "$run"

if ! wait_for "$timeout" ended "$qemu"; then
    show_output "$run"
    show_failure "$run" "the guest did not finish within $timeout s: stopped it"
fi
wait "$qemu" || show_failure "$run" "QEMU failed"
[ -f "$run/out/status" ] || show_failure "$run" "the guest ended before the command did"
show_output "$run"
exit "$(cat "$run/out/status")"
