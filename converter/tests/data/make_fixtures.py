#!/usr/bin/python3
# Writes the small workbooks Parlux's tests read: one sheet "Mesures" (numbers, a text
# column, headings with '#' and '.', an empty row, then a comment) and a sheet "Notes",
# saved as .xls (python3-xlwt), .xlsx and .ods (written by hand as zip archives) and .csv.
# Run from anywhere: /usr/bin/python3 converter/tests/data/make_fixtures.py
import os
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

HEADINGS = ["t", "Repère", "angle", "couple#2", "v.max"]
ROWS = [
    [0.0, "A", 0.0, 1.5, 10.0],
    [0.25, "B", 12.5, 2.5, 11.0],
    [0.5, "C", 30.0000001, 3.5, 12.0],
    [0.75, "D", 52.5, 4.5, 13.0],
    [1.0, "E", 80.0, 5.5, 14.0],
]
COMMENT = "Mesure du 4 juillet"
# Rows of sheet "Mesures": headings, data, one empty row, the comment.
MESURES = [HEADINGS] + ROWS + [[]] + [[COMMENT]]
NOTES = [["Remarque"], ["Relevé au banc"]]
SHEETS = [("Mesures", MESURES), ("Notes", NOTES)]
# A zip entry's time stamp, fixed so that the files come out the same at every run.
ZIP_TIME = (2024, 1, 1, 0, 0, 0)


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = method
            z.writestr(info, data.encode("utf-8"))


def col_letter(c):
    return "ABCDEFGHIJ"[c]


def write_xlsx(path):
    strings = []
    def sst(s):
        if s not in strings:
            strings.append(s)
        return strings.index(s)
    sheets_xml = []
    for _, rows in SHEETS:
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
               '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
        for r, row in enumerate(rows):
            if not row:
                continue
            out.append('<row r="%d">' % (r + 1))
            for c, v in enumerate(row):
                ref = "%s%d" % (col_letter(c), r + 1)
                if isinstance(v, str):
                    out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, sst(v)))
                else:
                    out.append('<c r="%s"><v>%r</v></c>' % (ref, v))
            out.append('</row>')
        out.append('</sheetData></worksheet>')
        sheets_xml.append("".join(out))
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook %s %s><sheets>' % (ns, rns)
                + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(n), i + 1, i + 1)
                          for i, (n, _) in enumerate(SHEETS))
                + '</sheets></workbook>')
    wb_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               + "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                         % (i + 1, rel, i + 1) for i in range(len(SHEETS)))
               + '<Relationship Id="rId%d" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
               % (len(SHEETS) + 1, rel)
               + '</Relationships>')
    shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst %s count="%d" uniqueCount="%d">'
              % (ns, len(strings), len(strings))
              + "".join('<si><t>%s</t></si>' % escape(s) for s in strings) + '</sst>')
    root_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
                 '</Relationships>' % rel)
    main = "application/vnd.openxmlformats-officedocument.spreadsheetml"
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="%s.sheet.main+xml"/>' % main
             + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="%s.worksheet+xml"/>'
                       % (i + 1, main) for i in range(len(SHEETS)))
             + '<Override PartName="/xl/sharedStrings.xml" ContentType="%s.sharedStrings+xml"/>' % main
             + '</Types>')
    entries = [("[Content_Types].xml", types, zipfile.ZIP_DEFLATED),
               ("_rels/.rels", root_rels, zipfile.ZIP_DEFLATED),
               ("xl/workbook.xml", workbook, zipfile.ZIP_DEFLATED),
               ("xl/_rels/workbook.xml.rels", wb_rels, zipfile.ZIP_DEFLATED),
               ("xl/sharedStrings.xml", shared, zipfile.ZIP_DEFLATED)]
    entries += [("xl/worksheets/sheet%d.xml" % (i + 1), x, zipfile.ZIP_DEFLATED)
                for i, x in enumerate(sheets_xml)]
    write_zip(path, entries)


def write_ods(path):
    body = []
    for name, rows in SHEETS:
        body.append('<table:table table:name="%s">' % escape(name))
        for row in rows:
            body.append('<table:table-row>')
            if not row:
                body.append('<table:table-cell/>')
            for v in row:
                if isinstance(v, str):
                    body.append('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                                '</table:table-cell>' % escape(v))
                else:
                    body.append('<table:table-cell office:value-type="float" office:value="%r">'
                                '<text:p>%r</text:p></table:table-cell>' % (v, v))
            body.append('</table:table-row>')
        body.append('</table:table>')
    content = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
               '<office:body><office:spreadsheet>' + "".join(body)
               + '</office:spreadsheet></office:body></office:document-content>')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" manifest:version="1.2" '
                'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>')
    write_zip(path, [("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED),
                     ("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED),
                     ("content.xml", content, zipfile.ZIP_DEFLATED)])


def write_xls(path):
    import xlwt  # Debian package python3-xlwt
    book = xlwt.Workbook(encoding="utf-8")
    for name, rows in SHEETS:
        sheet = book.add_sheet(name)
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                sheet.write(r, c, v)
    book.save(path)


def write_csv(path):
    # Semicolons between cells and decimal commas, as a French spreadsheet program saves.
    def text(v):
        return v if isinstance(v, str) else repr(v).replace(".", ",")
    with open(path, "w", encoding="utf-8", newline="") as f:
        for name, rows in SHEETS[:1]:
            for row in rows:
                f.write(";".join(text(v) for v in row) + "\r\n")


write_xlsx(os.path.join(HERE, "mesures.xlsx"))
write_ods(os.path.join(HERE, "mesures.ods"))
write_xls(os.path.join(HERE, "mesures.xls"))
write_csv(os.path.join(HERE, "mesures.csv"))
