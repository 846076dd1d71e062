#!/usr/bin/python3
"""The peer of bench_report: the certificates of a database folder written
to PDF with ReportLab, from the same template, data and photos (passed
through as JPEG), texts in embedded subsets of the same fonts, and the QR
verification code of each certificate drawn as vectors (its text as long as
the program's: the same fields and a signature's length of characters; the
signing itself, a few microseconds in the program, is left out).

Usage: certificates_reportlab.py TEMPLATE.fr3 DATABASE.sqlite OUT.pdf
"""
import datetime
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET
from io import BytesIO

from reportlab import rl_config
from reportlab.graphics import renderPDF
from reportlab.graphics.barcode.qr import QrCodeWidget
from reportlab.graphics.shapes import Drawing
rl_config.useA85 = 0  # photos as their own bytes, not ASCII85 text
from reportlab.lib.colors import HexColor
from reportlab.lib.units import mm
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = "/usr/share/fonts/truetype/liberation2/"
FAMILIES = {("Arial", False): "LiberationSans-Regular", ("Arial", True): "LiberationSans-Bold",
            ("Times New Roman", False): "LiberationSerif-Regular", ("Times New Roman", True): "LiberationSerif-Bold"}
for name in FAMILIES.values():
    pdfmetrics.registerFont(TTFont(name, FONTS + name + ".ttf"))

FIELD = re.compile(r'^(Table[12])\."([^"]+)"$')
CALL = re.compile(r'^(\w+)\((.*)\)$')


def verification_text(student):
    """The program's verification code for the student, with a placeholder of
    the signature's length (86 characters) in place of the signature."""
    name = f'{student["Adi"] or ""} {(student["Soyadi"] or "").upper()}'
    number = str(student["KimlikNo"] or "")[-4:]
    fields = ["PV1", str(student["BelgeNo"] or ""), student["BelgeSeriNo"] or "", date_text(student["BelgeTarihi"]),
              name, number, student["OkulunAdi"] or ""]
    return "|".join(fields) + "|" + "A" * 86


def draw_qr(page, text, left, bottom, width, height):
    """A QR code of level M filling the square centred in the box."""
    widget = QrCodeWidget(text, barLevel="M")
    x0, y0, x1, y1 = widget.getBounds()
    side = min(width, height)
    drawing = Drawing(side, side, transform=[side / (x1 - x0), 0, 0, side / (y1 - y0), 0, 0])
    drawing.add(widget)
    renderPDF.draw(drawing, page, left + (width - side) / 2, bottom + (height - side) / 2)


def date_text(value):
    if value is None or value == "":
        return ""
    if isinstance(value, (int, float)):  # days since 1899-12-30
        return (datetime.date(1899, 12, 30) + datetime.timedelta(days=int(value))).strftime("%d.%m.%Y")
    return datetime.date.fromisoformat(str(value)[:10]).strftime("%d.%m.%Y")


def evaluate(expression, rows, variables):
    expression = expression.strip()
    if expression in variables:
        return evaluate(variables[expression], rows, variables)
    if expression.startswith("'"):
        return expression.strip("'")
    field = FIELD.match(expression)
    if field:
        value = rows[field.group(1)][field.group(2)]
        return "" if value is None else str(value)
    call = CALL.match(expression)
    name, argument = call.group(1), call.group(2)
    if name == "UpperCase":
        return evaluate(argument, rows, variables).replace("i", "İ").replace("ı", "I").upper()
    if name == "FormatDateTime":
        field = FIELD.match(argument.split(",", 1)[1].strip())
        return date_text(rows[field.group(1)][field.group(2)])
    raise ValueError(expression)


def expand(text, rows, variables):
    return re.sub(r"\[([^\]]+)\]", lambda m: evaluate(m.group(1), rows, variables), text)


def wrapped(text, font, size, width):
    lines = []
    for paragraph in text.split("\n"):
        line = ""
        for word in paragraph.split(" "):
            candidate = word if not line else line + " " + word
            if line and pdfmetrics.stringWidth(candidate, font, size) > width:
                lines.append((line, True))
                line = word
            else:
                line = candidate
        lines.append((line, False))
    return lines


def draw_memo(page, memo, rows, variables, origin, page_height):
    text = expand(memo.get("Text", ""), rows, variables)
    size = float(memo.get("FontSize", 10))
    bold = "Bold" in memo.get("FontStyle", "")
    font = FAMILIES[(memo.get("FontName", "Arial"), bold)]
    left = origin[0] + float(memo.get("Left")) * mm + 0.8 * mm
    top = origin[1] + float(memo.get("Top")) * mm
    width = float(memo.get("Width")) * mm - 1.6 * mm
    height = float(memo.get("Height")) * mm
    align = memo.get("HAlign", "Left")
    lines = wrapped(text, font, size, width)
    ascent = pdfmetrics.getAscentDescent(font, size)[0]
    line_height = 1.15 * size  # the fonts' own line spacing
    valign = memo.get("VAlign", "Top")
    room = height - line_height * len(lines)
    y = top + (room / 2 if valign == "Center" else room if valign == "Bottom" else 0) + ascent
    page.setFillColor(HexColor(memo.get("FontColor", "#000000")))
    for line, inner in lines:
        baseline = page_height - y
        line_width = pdfmetrics.stringWidth(line, font, size)
        if align == "Center":
            page.setFont(font, size)
            page.drawString(left + (width - line_width) / 2, baseline, line)
        elif align == "Right":
            page.setFont(font, size)
            page.drawString(left + width - line_width, baseline, line)
        else:
            words = line.count(" ")
            text_object = page.beginText(left, baseline)
            text_object.setFont(font, size)
            justified = align == "Block" and inner and words
            text_object.setWordSpace((width - line_width) / words if justified else 0)
            text_object.textLine(line)
            page.drawText(text_object)
        y += line_height


def main(template_file, database_file, out):
    template = ET.parse(template_file).getroot()
    variables = {v.get("Name"): v.get("Value") for v in template.iter("Variable") if v.get("Value")}
    template_page = template.find("Page")
    band = template_page.find("Band")
    database = sqlite3.connect(database_file)
    database.row_factory = sqlite3.Row
    parameters = dict(database.execute("SELECT * FROM Parametreler ORDER BY KayitNo").fetchone())
    page_size = (210 * mm, 297 * mm)
    origin = (float(template_page.get("LeftMargin")) * mm, float(template_page.get("TopMargin")) * mm)
    page = canvas.Canvas(out, pagesize=page_size, pageCompression=1)
    page.setTitle("Sertifika")
    page.setCreator("Parvolenkista")
    for student in database.execute("SELECT * FROM OgrenciBilgileri ORDER BY KayitNo"):
        rows = {"Table1": dict(student), "Table2": parameters}
        for item in band:
            left = origin[0] + float(item.get("Left")) * mm
            top = origin[1] + float(item.get("Top")) * mm
            width, height = float(item.get("Width")) * mm, float(item.get("Height")) * mm
            color = HexColor(item.get("Color", item.get("FrameColor", "#000000")))
            if item.tag == "Memo":
                draw_memo(page, item, rows, variables, origin, page_size[1])
            elif item.tag == "Shape":
                page.setStrokeColor(color)
                page.setLineWidth(float(item.get("LineWidth", 0.2)) * mm)
                page.rect(left, page_size[1] - top - height, width, height, stroke=1, fill=0)
            elif item.tag == "Line":
                page.setStrokeColor(color)
                page.setLineWidth(float(item.get("LineWidth", 0.2)) * mm)
                page.line(left, page_size[1] - top, left + width, page_size[1] - top - height)
            elif item.tag == "Barcode":
                draw_qr(page, verification_text(student), left, page_size[1] - top - height, width, height)
            elif item.tag == "Picture" and parameters["BelgeResimli"]:
                photo = database.execute("SELECT Resim FROM OgrenciResimleri WHERE KayitNo = ?",
                                         (student["KayitNo"],)).fetchone()
                if photo and photo[0]:
                    page.drawImage(ImageReader(BytesIO(photo[0])), left, page_size[1] - top - height, width, height,
                                   preserveAspectRatio=True, anchor="c")
                page.setStrokeColor(color)
                page.setLineWidth(0.2 * mm)
                page.rect(left, page_size[1] - top - height, width, height, stroke=1, fill=0)
        page.showPage()
    page.save()


if __name__ == "__main__":
    main(*sys.argv[1:4])
