"""Reads the report's HTML table from standard input with the standard library's parser and prints one line
per table row: each cell as tag, colspan (1 when not given), align and text, separated by "|"; a last line
"END <text after the table>" tells what follows the closing table tag."""
import html.parser
import sys


class TableReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.after = ""
        self.closed = False
        self.tags = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if self.closed:
            self.after += "<" + tag + ">"
        attributes = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = [tag, attributes.get("colspan", "1"), attributes.get("align", ""), ""]

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == "table":
            self.closed = True

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[3] += data
        elif self.closed:
            self.after += data


reader = TableReader()
reader.feed(sys.stdin.read())
reader.close()
for row in reader.rows:
    print("|".join(":".join(cell) for cell in row))
print("TAGS " + " ".join(sorted(set(reader.tags))))
print("END " + reader.after)
