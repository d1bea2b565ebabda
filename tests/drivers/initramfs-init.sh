#!/bin/sh
# /init of the initramfs that vm.sh makes, run by busybox's shell: loads what reaching the host's root over
# virtio-9p takes, lays a tmpfs over that read-only root so that the guest may write, and hands over to the
# guest-side init that the kernel's command line names (comline_init=PATH: the kernel passes the name=value words
# it does not know to init as its environment).
export PATH=/bin

# The kernel mounts no devtmpfs in an initramfs (DEVTMPFS_MOUNT is off), so there is no console to write to yet.
mount -t devtmpfs dev /dev
exec < /dev/console > /dev/console 2>&1

fail() {
    echo "initramfs: $*"
    poweroff -f
}

# The list is in the order of the modules' dependencies: insmod resolves none.
while read -r module; do
    insmod "/modules/$module.ko" || fail "cannot load $module"
done < /modules/order

mkdir -p /lower /rw /newroot
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144 hostroot /lower \
    || fail "cannot mount the host's root"
mount -t tmpfs rw /rw
mkdir /rw/upper /rw/work
mount -t overlay overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work /newroot \
    || fail "cannot lay the overlay"
mount --move /dev /newroot/dev
init=${comline_init:-}
[ -x "/newroot$init" ] || fail "no guest init at '$init'"
exec switch_root /newroot "$init"
