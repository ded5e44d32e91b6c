#!/usr/bin/env python3
"""Power-on to the disclaimer of the boot image in QEMU under TCG.

Boots ISO from CD on the default BIOS PC with one blank disk on the PIIX
channels, BOOTS times in turn, takes no key (the menu's default entry), and
reads VGA text memory through QEMU's monitor every twentieth of a second
until the disclaimer's title shows. Prints each boot's time and, last, the
median with the spread. It rests on the host clock and the host's load: a
benchmark, never a test.

    bench/image_boot_time.py hdvx.iso [BOOTS]
"""

import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

DISCLAIMER_TITLE = b"D I S C L A I M E R"
GIVE_UP_SECONDS = 120


def text_cells(dump):
    """The character bytes of an 80 x 25 VGA text dump (attributes dropped)."""
    with open(dump, "rb") as cells:
        return cells.read()[0::2]


def await_monitor(path, started):
    while not os.path.exists(path):
        if time.monotonic() - started > GIVE_UP_SECONDS:
            raise RuntimeError("QEMU's monitor never opened")
        time.sleep(0.01)
    monitor = socket.socket(socket.AF_UNIX)
    monitor.connect(path)
    return monitor


def screen_shows(monitor, dump, wanted):
    if os.path.exists(dump):
        os.remove(dump)
    monitor.sendall(f'pmemsave 0xb8000 4000 "{dump}"\n'.encode())
    for _ in range(200):
        if os.path.exists(dump) and os.path.getsize(dump) == 4000:
            return wanted in text_cells(dump)
        time.sleep(0.005)
    return False


def one_boot(iso, work):
    """Seconds from QEMU's start to the disclaimer, or None."""
    monitor_path = os.path.join(work, "monitor.sock")
    dump = os.path.join(work, "vga.bin")
    if os.path.exists(monitor_path):
        os.remove(monitor_path)
    started = time.monotonic()
    qemu = subprocess.Popen(
        ["qemu-system-x86_64", "-accel", "tcg", "-nodefaults", "-vga", "std", "-display", "none",
         "-M", "pc", "-m", "256", "-cdrom", iso,
         "-drive", f"file={os.path.join(work, 'disk.img')},if=ide,format=raw",
         "-monitor", f"unix:{monitor_path},server=on,wait=off"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    try:
        with await_monitor(monitor_path, started) as monitor:
            while time.monotonic() - started < GIVE_UP_SECONDS:
                if screen_shows(monitor, dump, DISCLAIMER_TITLE):
                    return time.monotonic() - started
                time.sleep(0.05)
        return None
    finally:
        qemu.kill()
        qemu.wait()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    iso = os.path.abspath(sys.argv[1])
    boots = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    times = []
    with tempfile.TemporaryDirectory(prefix="hdvx-boot-") as work:
        with open(os.path.join(work, "disk.img"), "wb") as disk:
            disk.truncate(512 << 20)
        for boot in range(1, boots + 1):
            seconds = one_boot(iso, work)
            if seconds is None:
                print(f"boot {boot}: no disclaimer within {GIVE_UP_SECONDS} s", flush=True)
                continue
            times.append(seconds)
            print(f"boot {boot}: {seconds:.1f} s", flush=True)
    if not times:
        sys.exit("no boot reached the disclaimer")
    print(f"power-on to the disclaimer: median {statistics.median(times):.1f} s "
          f"({min(times):.1f}-{max(times):.1f}), {len(times)} of {boots} boots")


if __name__ == "__main__":
    main()
