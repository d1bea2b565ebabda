#!/bin/bash
# The guest's first process once its initramfs has switched to the host's root (see vm.sh): mounts what a system
# needs, brings up the three serial drivers and their far ends, names them under /dev/comline-test, runs the
# command that vm.sh left in the shared folder, records its exit status there and powers the guest off. Its own
# messages go to the console, which vm.sh keeps and shows when something goes wrong.
set -u
# The initramfs left its own PATH, of busybox alone.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
root=$(cd "$(dirname "$0")/../.." && pwd)
shared=/run/comline-vm
names=/dev/comline-test

power_off() {
    sync
    umount "$shared" 2> /dev/null
    busybox poweroff -f
}

fail() {
    echo "guest-init: $*"
    power_off
}

# /dev is the initramfs's devtmpfs, moved here.
# The guest has a /tmp of its own, which would hide a tree that lives under the host's /tmp (a fresh clone
# often does): the tree is bound back at its own path on top of it.
keep_tree_over_tmp() {
    mkdir /run/tree && mount --bind "$root" /run/tree || fail "cannot hold on to $root"
    mount -t tmpfs tmp /tmp
    if [ ! -d "$root/tests/drivers" ]; then
        mkdir -p "$root" && mount --bind /run/tree "$root" || fail "cannot bind $root over the guest's /tmp"
    fi
}

mount_filesystems() {
    mount -t proc proc /proc
    mount -t sysfs sys /sys
    mkdir -p /dev/pts
    mount -t devpts devpts /dev/pts
    mount -t tmpfs run /run
    keep_tree_over_tmp
    mkdir "$shared"
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 out "$shared" || fail "cannot mount the shared folder"
}

# udev runs as on a user's system: it makes the /dev/serial/by-id links, which follow an adapter that is
# unplugged and comes back under another name. devtmpfs makes the nodes themselves.
start_udev() {
    /lib/systemd/systemd-udevd --daemon || fail "cannot start udev"
    udevadm trigger --action=add
    udevadm settle --timeout=60 || fail "udev did not settle"
}

# by_id NODE: the node's link under /dev/serial/by-id, once udev has made it.
by_id() {
    local link deadline=$((SECONDS + 60))
    until link=$(udevadm info --query=symlink "/dev/$1" 2> /dev/null | tr ' ' '\n' | grep '^serial/by-id/'); do
        [ "$SECONDS" -lt "$deadline" ] || fail "udev made no /dev/serial/by-id link for $1 within 60 s"
        sleep 0.1
    done
    echo "/dev/$link"
}

# wait_for_node SECONDS PATH: devtmpfs makes a node as soon as its driver registers it.
wait_for_node() {
    local deadline=$((SECONDS + $1))
    until [ -e "$2" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$2 did not appear within $1 s"
        sleep 0.1
    done
}

# The far ends of the 8250 and FTDI ports are virtio consoles, hvc0 and hvc1 in the order vm.sh gives them to QEMU.
start_far_ends() {
    modprobe virtio_console || fail "cannot load virtio_console"
    wait_for_node 30 /dev/hvc0
    wait_for_node 30 /dev/hvc1
}

# The 8250 driver is built in and makes ttyS0 to ttyS3 whether or not a UART answers; type 0 means none did.
check_8250() {
    [ "$(cat /sys/class/tty/ttyS1/type)" != 0 ] || fail "no UART at ttyS1"
}

start_ftdi() {
    modprobe -a xhci_pci ftdi_sio || fail "cannot load xhci_pci and ftdi_sio"
    wait_for_node 60 /dev/ttyUSB0
}

# An ACM function of a configfs gadget on dummy_hcd's UDC, which the same guest sees as a USB device for cdc_acm.
# Writing "" to the gadget's UDC file unplugs the device; writing the UDC's name again plugs it back.
start_acm() {
    local gadget=/sys/kernel/config/usb_gadget/comline
    modprobe -a dummy_hcd libcomposite usb_f_acm cdc_acm || fail "cannot load the gadget and ACM modules"
    mount -t configfs configfs /sys/kernel/config
    mkdir "$gadget" "$gadget/strings/0x409" "$gadget/configs/c.1" "$gadget/functions/acm.0" \
        || fail "cannot make the gadget"
    echo 0x1d6b > "$gadget/idVendor"
    echo 0x0104 > "$gadget/idProduct"
    echo comline > "$gadget/strings/0x409/manufacturer"
    echo "comline test ACM" > "$gadget/strings/0x409/product"
    echo 1 > "$gadget/strings/0x409/serialnumber"
    ln -s "$gadget/functions/acm.0" "$gadget/configs/c.1/"
    ls /sys/class/udc > "$gadget/UDC" || fail "cannot bind the gadget to the UDC"
    acm_far=ttyGS$(cat "$gadget/functions/acm.0/port_num")
    wait_for_node 60 "/dev/$acm_far"
    wait_for_node 60 /dev/ttyACM0
    # The gadget raises the line's carrier (DCD) as its far end opens and drops it at the far end's last close. A
    # drop while ttyACM0 is closed reaches cdc_acm at the next open, which it hangs up unless it holds the line
    # CLOCAL, as it does once the line has been set: so it is set before the far ends are touched below, or the
    # tests' first open would be hung up. comline makes every line it opens CLOCAL.
    stty -F /dev/ttyACM0 clocal || fail "cannot make ttyACM0 CLOCAL"
}

# The ACM drivers on both sides say in the kernel's messages what they do with the line's control signals, which a
# check that fails prints: the carrier (DCD) as the gadget sends it and as cdc_acm takes it, and hang-ups.
log_acm_signals() {
    mount -t debugfs debugfs /sys/kernel/debug || fail "cannot mount debugfs"
    echo "module cdc_acm +p; module usb_f_acm +p" > /sys/kernel/debug/dynamic_debug/control \
        || fail "cannot turn on the ACM drivers' debug messages"
}

# The far ends play the device's side, so they start raw, and stay so. An hvc forgets its settings at its last
# close: this shell keeps both consoles open for the whole run, on descriptors the command does not inherit.
make_far_ends_raw() {
    exec 7<> /dev/hvc0 8<> /dev/hvc1
    stty raw -echo <&7 && stty raw -echo <&8 && stty -F "/dev/$acm_far" raw -echo || fail "cannot make the far ends raw"
}

# The USB adapters are named by their by-id links, so that the names still hold after a replug.
name_nodes() {
    mkdir -p "$names"
    ln -s ../ttyS1 "$names/8250"
    ln -s ../hvc0 "$names/8250-far"
    ln -s "$(by_id ttyUSB0)" "$names/ftdi"
    ln -s ../hvc1 "$names/ftdi-far"
    ln -s "$(by_id ttyACM0)" "$names/acm"
    ln -s "../$acm_far" "$names/acm-far"
}

# The command and its arguments are NUL-separated in the shared folder; its output and status go back there.
run_command() {
    local command
    mapfile -d '' -t command < "$shared/command"
    echo "guest-init: ready after $(cut -d' ' -f1 /proc/uptime) s of uptime"
    cd "$root" || fail "no $root in the guest"
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp LANG=C.UTF-8 \
        COMLINE_DRIVERS_8250="$names/8250" COMLINE_DRIVERS_8250_FAR="$names/8250-far" \
        COMLINE_DRIVERS_FTDI="$names/ftdi" COMLINE_DRIVERS_FTDI_FAR="$names/ftdi-far" \
        COMLINE_DRIVERS_ACM="$names/acm" COMLINE_DRIVERS_ACM_FAR="$names/acm-far" \
        "${command[@]}" < /dev/null > "$shared/stdout" 2> "$shared/stderr" 7>&- 8>&-
    echo $? > "$shared/status"
}

mount_filesystems
start_udev
start_far_ends
check_8250
start_ftdi
start_acm
log_acm_signals
make_far_ends_raw
name_nodes
run_command
power_off
