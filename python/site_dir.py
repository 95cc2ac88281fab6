"""Prints where this interpreter finds packages under an install prefix,
relative to that prefix.

Debian's python3 looks in /usr/lib/python3/dist-packages and in
/usr/local/lib/python3.X/dist-packages; any other prefix gets the plain
lib/python3.X/site-packages, for PYTHONPATH.
"""

import os
import sys
import sysconfig


def candidates(prefix):
    schemes = sysconfig.get_scheme_names()
    if "deb_system" in schemes:
        yield sysconfig.get_path("platlib", "deb_system", vars={"base": prefix, "platbase": prefix})
    if "posix_local" in schemes and os.path.basename(prefix) == "local":
        # posix_local adds local/ to the prefix itself.
        parent = os.path.dirname(prefix)
        yield sysconfig.get_path("platlib", "posix_local", vars={"base": parent, "platbase": parent})


def site_dir(prefix):
    prefix = os.path.normpath(os.path.abspath(prefix))
    searched = {os.path.normpath(p) for p in sys.path if p}
    for path in candidates(prefix):
        if os.path.normpath(path) in searched:
            return os.path.relpath(path, prefix)
    scheme = "posix_prefix" if os.name == "posix" else "nt"
    path = sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(path, prefix)


if __name__ == "__main__":
    print(site_dir(sys.argv[1]))
