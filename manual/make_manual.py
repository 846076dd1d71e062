"""Makes the manual's HTML page: the Markdown text in the page template, with
a table of contents and each chapter in a section of its own (the page's
search shows whole chapters).

Usage: make_manual.py TEXT.md PAGE.html OUT.html
"""
import re
import sys

import markdown


def slug(text, separator):
    """Anchor names in plain letters: "Öğrenci bilgileri" -> "ogrenci-bilgileri"."""
    plain = text.translate(str.maketrans("çğıöşüÇĞİÖŞÜâîû", "cgiosuCGIOSUaiu")).lower()
    return re.sub(r"[^a-z0-9]+", separator, plain).strip(separator)


def main(text_file, page_file, out_file):
    with open(text_file, encoding="utf-8") as source:
        text = source.read()
    converter = markdown.Markdown(extensions=["toc", "tables", "fenced_code"],
                                  extension_configs={"toc": {"slugify": slug, "toc_depth": "2-2"}})
    body = converter.convert(text)
    title = re.search(r"<h1[^>]*>(.*?)</h1>", body).group(1)
    # Each chapter, from its heading to the next, becomes a section.
    parts = re.split(r'(?=<h2 id=")', body)
    chapters = [parts[0]]
    for part in parts[1:]:
        anchor = re.match(r'<h2 id="([^"]+)"', part).group(1)
        chapters.append('<section id="%s">\n%s</section>\n' % (anchor, part.replace(' id="%s"' % anchor, "", 1)))
    with open(page_file, encoding="utf-8") as source:
        page = source.read()
    page = page.replace("@TITLE@", title).replace("@TOC@", converter.toc).replace("@BODY@", "".join(chapters))
    with open(out_file, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
