#!/usr/bin/env python3
"""The installer step the update tests hand packages to.

Arguments: <root> <package> <folder> <program> <parent>. Records what it
inherited (session, descriptors, modes), installs the package into the
private root with dpkg, removes the folder and writes <root>/record.json.
"""
import json
import os
import stat
import subprocess
import sys

root, package, folder, program, parent = sys.argv[1:6]
open_descriptors = []
for fd in range(0, 1024):
    try:
        os.fstat(fd)
        open_descriptors.append(fd)
    except OSError:
        pass
record = {
    "own_session": os.getsid(0) == os.getpid(),
    "descriptors": open_descriptors,
    "folder_mode": stat.S_IMODE(os.stat(folder).st_mode),
    "package_mode": stat.S_IMODE(os.stat(package).st_mode),
    "package_name": os.path.basename(package),
    "program": program,
    "parent": int(parent),
}
admin = os.path.join(root, "var/lib/dpkg")
for sub in ("updates", "info", "triggers"):
    os.makedirs(os.path.join(admin, sub), exist_ok=True)
open(os.path.join(admin, "status"), "a").close()
with open(os.path.join(root, "dpkg.log"), "w") as log:
    record["dpkg"] = subprocess.call(
        ["dpkg", "--root=" + root, "--admindir=" + admin, "--force-not-root",
         "--force-script-chrootless", "--force-bad-path", "-i", package],
        stdout=log, stderr=subprocess.STDOUT)
subprocess.call(["rm", "-rf", "--", folder])
with open(os.path.join(root, "record.tmp"), "w") as out:
    json.dump(record, out)
os.rename(os.path.join(root, "record.tmp"), os.path.join(root, "record.json"))
