"""Writing .kaleno documents: items, embedded pictures and the file text.

The output has the writer's own shape (attribute order, character references for
everything outside ASCII, CR LF line ends), so `kaleno-cli convert` leaves it as it
is apart from the number format.
"""
import base64
import struct
import zlib

BLACK = 0xFF000000

# Class defaults of InSize / OutSize.
_SIZES = {
    "text": (8, 8),
    "image": (0, 4),
    "frame": (0, 0),
    "hline": (1, 0),
    "vline": (1, 0),
    "rectangle": (0, 16),
    "cell": (8, 8),
    "cellBorder": (8, 32),
    "qrcode": (0, 0),
}

ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER = 0, 1, 2


def escape(text):
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == '"':
            out.append("&quot;")
        elif o < 32 or o > 126:
            out.append("&#x%X;" % o)
        else:
            out.append(ch)
    return "".join(out)


def num(v):
    s = ("%.10f" % v).rstrip("0")
    return s + "0" if s.endswith(".") else s


class Item:
    def __init__(self, cls, x, y, w, h, layer, **kw):
        self.cls, self.x, self.y, self.w, self.h, self.layer = cls, x, y, w, h, layer
        ins, outs = _SIZES[cls]
        self.name = kw.get("name", "")
        # A flowing item ("Rozložit obsah" spreads these): stored with "~" before its name.
        self.flow = kw.get("flow", False)
        self.pri = kw.get("pri", "")
        self.sec = kw.get("sec", "")
        self.color = kw.get("color", BLACK)
        self.ins = kw.get("ins", ins)
        self.outs = kw.get("outs", outs)
        self.z = kw.get("z", 10)
        self.angle = kw.get("angle", 0)
        self.img = kw.get("img", "")
        self.align = kw.get("align", ALIGN_CENTER)
        self.lh = kw.get("lh", -1)
        self.font = kw.get("font", ("Times New Roman", 60, ""))
        self.sfont = kw.get("sfont", ("Times New Roman", 24, "B"))
        self.style = kw.get("style", "")  # the shared font style of the primary text

    def moved(self, dx=0, dy=0, layer=None):
        c = Item.__new__(Item)
        c.__dict__.update(self.__dict__)
        c.x += dx
        c.y += dy
        if layer is not None:
            c.layer = layer
        return c

    def xml(self):
        a = [("class", self.cls)]
        # "auto": the design spreads its flowing items again whenever the data changes.
        name = {True: "~", "auto": "~~"}.get(self.flow, "") + self.name
        for key, val in (("Name", name), ("PrimaryCaption", self.pri),
                         ("SecondaryCaption", self.sec)):
            if val.strip():
                a.append((key, val))
        a += [("X", num(self.x)), ("Y", num(self.y)), ("LayerIndex", str(self.layer)),
              ("Width", num(self.w)), ("Height", num(self.h)), ("Visible", "1"),
              ("Color", str(self.color & 0xFFFFFFFF)), ("InSize", str(self.ins)),
              ("OutSize", str(self.outs)), ("ZOrder", str(self.z)), ("GroupIndex", "0"),
              ("Angle", str(self.angle)), ("ImageName", self.img),
              ("Alignment", str(self.align)), ("PrimaryStyle", self.style), ("SecondaryStyle", ""),
              ("LineHeight", str(self.lh)),
              ("priFontName", self.font[0]), ("priFontCharSet", "238"),
              ("priFontSize", str(self.font[1])), ("priFontStyle", self.font[2]),
              ("secFontName", self.sfont[0]), ("secFontCharSet", "238"),
              ("secFontSize", str(self.sfont[1])), ("secFontStyle", self.sfont[2])]
        body = " ".join('%s="%s"' % (k, escape(v.replace("\n", "\r\n"))) for k, v in a)
        return "  <Item %s />" % body


def png_rgba(width, height, pixel):
    """A PNG file of width x height, pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def stored_value(text):
    """A field's text in the stored form the editor reads without a key: the
    text in the 8-bit code page, zlib-compressed, in Base64 (padding left out,
    as the reader drops every "=")."""
    data = zlib.compress(text.replace("\n", "\r\n").encode("cp1250"), 1)
    return base64.b64encode(data).decode("ascii").rstrip("=")


def style_font(style):
    """The item font that draws like a shared font style (face, size, letters):
    the canvas multiplies a style's size by 2.54."""
    face, size, letters = style
    return (face, round(size * 2.54), letters)


def document(items, width=2100, height=2970, description="", images=(), stored=(), styles=None):
    """The file text; images are (name, width, height, png bytes), stored are
    (field name, text) pairs, styles the shared font styles, key -> (face,
    size, letters). An item naming a style also gets that style's font as its
    own, so it looks the same where the style is missing."""
    lines = ['<RuzozaIcon creationDate="2026-12-12 12:00:00:000" softwareVersion="2022.08.23" '
             'innerWidth="%d" innerHeight="%d" description="%s">'
             % (width, height, escape(description))]
    for z, it in enumerate(items, start=1):
        if it.z is None:
            it.z = z
        if it.style:
            it.font = style_font(styles[it.style])
        lines.append(it.xml())
    if stored:
        lines.append("  <Store>")
        for name, text in stored:
            lines.append('    <Elem name="%s">%s</Elem>' % (escape(name), stored_value(text)))
        lines.append("  </Store>")
    if images:
        lines.append("  <Images>")
        for name, w, h, data in images:
            text = base64.b64encode(zlib.compress(data, 1)).decode("ascii")
            wrapped = "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))
            lines.append('    <Image Name="%s" Width="%d" Height="%d" '
                         'DateTime="2026-12-12 12:00:00:000">' % (escape(name), w, h))
            lines.append("      <Data>%s</Data>" % wrapped)
            lines.append("    </Image>")
        lines.append("  </Images>")
    if styles:
        lines.append("  <FontStyles>")
        for code in sorted(styles, key=str.lower):
            face, size, letters = styles[code]
            lines.append('    <Font code="%s" name="%s" charset="238" size="%d" color="0" style="%s" />'
                         % (escape(code), escape(face), size, letters))
        lines.append("  </FontStyles>")
    lines.append("</RuzozaIcon>")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")
