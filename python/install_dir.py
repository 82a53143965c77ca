"""Prints the directory under PREFIX that this interpreter imports packages from.

usage: python3 install_dir.py PREFIX

The first that this interpreter has on its path of:
  - the package directory of one of its installation schemes with PREFIX as
    its base (a venv's or conda's prefix gives lib/pythonX.Y/site-packages;
    Debian's python3 with /usr gives /usr/lib/python3/dist-packages);
  - a site-packages or dist-packages directory of its path right under
    PREFIX/lib (Debian's python3 with /usr/local gives
    /usr/local/lib/pythonX.Y/dist-packages).
The user's own base (~/.local) gives the user's site-packages. Otherwise the
directory of the interpreter's usual scheme under PREFIX,
which PYTHONPATH then has to name (said on standard error).
"""
import os
import site
import sys
import sysconfig


def package_dir(prefix):
    prefix = os.path.abspath(prefix)
    on_path = {os.path.normpath(entry) for entry in sys.path if entry}
    for scheme in sysconfig.get_scheme_names():
        if scheme.startswith(("nt", "osx")) or "user" in scheme:
            continue
        candidate = os.path.normpath(sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix}))
        if candidate in on_path:
            return candidate
    if site.ENABLE_USER_SITE and prefix == os.path.abspath(site.getuserbase()):
        return os.path.normpath(site.getusersitepackages())
    lib = os.path.join(prefix, "lib")
    for entry in sys.path:
        entry = os.path.normpath(entry) if entry else ""
        if os.path.basename(entry) in ("site-packages", "dist-packages") and os.path.dirname(
                os.path.dirname(entry)) == lib:
            return entry
    usual = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    print(f"install_dir: {sys.executable} does not import from {usual}: name it in PYTHONPATH", file=sys.stderr)
    return os.path.normpath(usual)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[2])
    print(package_dir(sys.argv[1]))
