"""The zarnex demo: prints the library version and the module's constants.

Until problems can be solved this is all the demo shows; it grows into a
small production-planning model as the problem layer lands.
"""

import zarnex


def main():
    print("zarnex", zarnex.__version__, "with solver library", zarnex.getversion())
    print(zarnex.getbanner())
    print("infinity =", zarnex.infinity, " minimize =", zarnex.minimize, " maximize =", zarnex.maximize)
    names = sorted(n for n in dir(zarnex) if isinstance(getattr(zarnex, n), (int, float)) and not n.startswith("_"))
    print(len(names), "constants:", ", ".join(names))
    zarnex.free()


if __name__ == "__main__":
    main()
