#!/usr/bin/python3
"""Cuts the page's symbol font: a WOFF2 file holding only U+26F6 (the square
with four corners of "Full-screen clock"), which none of the fonts a desktop
is sure to have can draw, and writes its licence beside it.

The glyph comes from Noto Sans Symbols as Debian packages it (SIL Open Font
License 1.1). The build does not run this: the committed font is the source,
and this script is how it was made.

Needs Debian's fonts-noto-core, python3-fonttools and python3-brotli; the
first line names Debian's own Python, where python3-fonttools installs.

    tools/make_symbol_font.py [output-dir]     (default: web/fonts)

The output depends only on those packages: re-running it with the same
versions leaves the committed files unchanged.
"""

import pathlib
import re
import subprocess
import sys

SOURCE = pathlib.Path("/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf")
DEBIAN_COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-noto-core/copyright")
PACKAGE = "fonts-noto-core"
CODE_POINT = 0x26F6
FONT_NAME = "noto-sans-symbols-26f6.woff2"
LICENCE_NAME = "noto-sans-symbols-OFL.txt"
# Copyright, names, trademark, licence and its address: what the licence asks
# every copy to carry, in the font itself as well as beside it.
KEPT_NAME_IDS = "0,1,2,3,4,5,6,7,13,14"


def fail(message):
    sys.exit(f"make_symbol_font: {message}")


def package_version():
    query = subprocess.run(["dpkg-query", "-W", "-f=${Version}", PACKAGE],
                           capture_output=True, text=True, check=False)
    return query.stdout.strip() if query.returncode == 0 else "unknown"


def debian_paragraph(text, first_line):
    """The paragraph of a Debian copyright file that starts with `first_line`."""
    for paragraph in re.split(r"\n\s*\n", text):
        if paragraph.startswith(first_line):
            return paragraph
    fail(f"no paragraph '{first_line}' in {DEBIAN_COPYRIGHT}")


def unfold(field_body):
    """A folded Debian field as plain text: one leading space off, '.' lines blank."""
    lines = []
    for line in field_body.splitlines():
        line = line[1:] if line.startswith(" ") else line
        lines.append("" if line == "." else line)
    return "\n".join(lines).strip() + "\n"


def licence_text(font_copyright):
    debian = DEBIAN_COPYRIGHT.read_text(encoding="utf-8")
    files = debian_paragraph(debian, "Files: *")
    holders = re.search(r"^Copyright:\n((?: .*\n?)+)", files, re.MULTILINE)
    if holders is None:
        fail(f"no copyright holders for 'Files: *' in {DEBIAN_COPYRIGHT}")
    licence = debian_paragraph(debian, "License: OFL-1.1\n PREAMBLE")
    body = licence.split("\n", 1)[1]
    return (
        f"{FONT_NAME}: the glyph U+26F6 of Noto Sans Symbols Regular, cut from\n"
        f"Debian's {PACKAGE} {package_version()} by tools/make_symbol_font.py.\n"
        "It is a Modified Version of the Font Software under the licence below.\n\n"
        f"{font_copyright}\n"
        + "".join(f"Copyright {line.strip()}\n" for line in holders.group(1).splitlines())
        + "\nThis Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
        "The licence, as Debian's copyright file for the package gives it:\n\n"
        "SIL OPEN FONT LICENSE Version 1.1\n\n"
        + unfold(body)
    )


def main():
    try:
        from fontTools import subset
        from fontTools.ttLib import TTFont
        import brotli  # noqa: F401  (WOFF2 needs it; fail here rather than halfway)
    except ImportError as error:
        fail(f"{error}: install python3-fonttools and python3-brotli")
    if not SOURCE.exists():
        fail(f"{SOURCE} is missing: install {PACKAGE}")

    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "web" / "fonts"
    out_dir.mkdir(parents=True, exist_ok=True)
    font_path = out_dir / FONT_NAME

    source = TTFont(SOURCE)
    if CODE_POINT not in source.getBestCmap():
        fail(f"{SOURCE} has no glyph for U+{CODE_POINT:04X}")
    copyright_record = source["name"].getDebugName(0)

    subset.main([
        str(SOURCE),
        f"--unicodes=U+{CODE_POINT:04X}",
        "--flavor=woff2",
        f"--output-file={font_path}",
        "--layout-features=",
        "--no-hinting",
        f"--name-IDs={KEPT_NAME_IDS}",
    ])

    cut = TTFont(font_path)
    mapped = sorted(cut.getBestCmap())
    if mapped != [CODE_POINT]:
        fail(f"the cut font maps {[hex(c) for c in mapped]}, not only U+{CODE_POINT:04X}")
    (out_dir / LICENCE_NAME).write_text(licence_text(copyright_record), encoding="utf-8")
    print(f"{font_path}: {font_path.stat().st_size} bytes; licence in {out_dir / LICENCE_NAME}")


if __name__ == "__main__":
    main()
