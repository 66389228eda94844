"""Reads a .docx file with python-docx and prints what it found as JSON:
{"title": the core title, "body": the body in order (paragraphs and
tables)}, with the formatting the reports use. Used by the office tests to
check the writer against a reader we did not write. What python-docx has no
property for (table borders, width and layout, cell spans) is read from the
table's own elements."""
import json
import sys

import docx
from docx.oxml.ns import qn
from docx.table import Table
from docx.text.paragraph import Paragraph


def enum_value(value):
    return None if value is None else int(value)


def pt(length):
    return None if length is None else round(length.pt, 2)


def paragraph_json(p):
    return {
        "kind": "p",
        "text": p.text,
        "alignment": enum_value(p.alignment),
        "tabs": [[pt(t.position), enum_value(t.alignment)] for t in p.paragraph_format.tab_stops],
        "runs": [
            {
                "text": r.text,
                "bold": bool(r.bold),
                "underline": bool(r.underline),
                "size": pt(r.font.size),
                "font": r.font.name,
            }
            for r in p.runs
        ],
    }


def attribute(element, name):
    return None if element is None else element.get(qn(name))


def table_borders(t):
    """{side: [line, width in eighths of a point or None]}"""
    borders = t._tbl.tblPr.find(qn("w:tblBorders"))
    if borders is None:
        return {}
    result = {}
    for side in borders:
        size = attribute(side, "w:sz")
        result[side.tag.split("}")[1]] = [attribute(side, "w:val"), None if size is None else int(size)]
    return result


def table_width(t):
    """[width in points, type] of the table's preferred width"""
    width = t._tbl.tblPr.find(qn("w:tblW"))
    if width is None:
        return None
    return [int(attribute(width, "w:w")) / 20.0, attribute(width, "w:type")]


def table_layout(t):
    return attribute(t._tbl.tblPr.find(qn("w:tblLayout")), "w:type")


def cell_span(cell):
    """[columns spanned, vertical merge ("restart", "continue" or None)]"""
    properties = cell._tc.tcPr
    span = properties.find(qn("w:gridSpan")) if properties is not None else None
    merge = properties.find(qn("w:vMerge")) if properties is not None else None
    vertical = None
    if merge is not None:
        vertical = attribute(merge, "w:val") or "continue"
    return [1 if span is None else int(attribute(span, "w:val")), vertical]


def table_json(t):
    # Merged cells are one cell element seen from several grid places.
    # The elements are kept referenced, so that identity is meaningful.
    seen = []
    cells = []
    for r, row in enumerate(t.rows):
        line = []
        for c in range(len(t.columns)):
            cell = t.cell(r, c)
            anchor = next((at for tc, at in seen if tc is cell._tc), None)
            if anchor is None:
                anchor = [r, c]
                seen.append((cell._tc, anchor))
            line.append(
                {
                    "text": cell.text,
                    "anchor": anchor,
                    "valign": enum_value(cell.vertical_alignment),
                    "bold": [bool(run.bold) for p in cell.paragraphs for run in p.runs],
                    "paragraphs": [paragraph_json(p) for p in cell.paragraphs],
                    "span": cell_span(cell),
                }
            )
        cells.append(line)
    return {
        "kind": "table",
        "alignment": enum_value(t.alignment),
        "width": table_width(t),
        "layout": table_layout(t),
        "borders": table_borders(t),
        "widths": [pt(col.width) for col in t.columns],
        "heights": [[pt(row.height), enum_value(row.height_rule)] for row in t.rows],
        "cells": cells,
    }


def main(path):
    document = docx.Document(path)
    body = []
    for child in document.element.body.iterchildren():
        tag = child.tag.split("}")[1]
        if tag == "p":
            body.append(paragraph_json(Paragraph(child, document)))
        elif tag == "tbl":
            body.append(table_json(Table(child, document)))
    json.dump({"title": document.core_properties.title, "body": body}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
