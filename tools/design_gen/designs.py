"""The bundled layer designs: frames (layer 1), styles (layers 2 and 3) and
survivors blocks (layer 4), upright (2100 x 2970) and landscape (2970 x 2100).

Every text item names a shared font style ("JmenoPrijmeni", "Oznameni", ...)
instead of carrying a font of its own, so that changing a style on the page
"Styly" changes the notice at once. A style design carries the whole set of
styles (its typography, see `typography`); a survivors block carries the
plain set for a notice that has none yet. Frames have no text."""
from kaleno_xml import Item, BLACK, ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER

GREY = 0xFF808080
DARK_GREY = 0xFF404040
TIMES, ARIAL = "Times New Roman", "Arial"

UPRIGHT = (2100, 2970)
LANDSCAPE = (2970, 2100)


def typography(face=TIMES, name=32, name_style="B", notice=13, text=12, closing=11,
               verse_face=None, survivors=12):
    """The twelve font styles of a notice: key -> (face, size, style letters).
    Sizes are in the styles' own unit (the canvas draws a style of size s like
    an item font of size s x 2.54)."""
    return {
        "Basen": (verse_face or face, text, "I"),
        "Sdeleni": (face, notice, ""),
        "Oznameni": (face, notice, ""),
        "Titul": (face, text, ""),
        "JmenoPrijmeni": (face, name, name_style),
        "Dodatek": (face, text, ""),
        "Rozlouceni": (face, text, ""),
        "JmenemRodiny": (face, survivors, "I"),
        "PozustaliVztah": (face, survivors, "I"),
        "PozustaliJmeno": (face, survivors, ""),
        "ProjevSoustrasti": (face, closing, "I"),
        # At least 8 pt when printed, in the notice's family.
        "Pata": (face, 9, ""),
    }


PLAIN = typography()


# --- frames -----------------------------------------------------------------

def line_frame(m, W, H, thick, color=BLACK, z=1):
    """A frame line of about `thick` units drawn inwards from margin m."""
    return Item("frame", m, m, W - 2 * m, H - 2 * m, 1, color=color,
                outs=-max(1, round(thick / 0.8)), z=z)


def pic(image, x, y, w, h, layer, **kw):
    return Item("image", x, y, w, h, layer, img=image, **kw)


def f_single(W, H):
    return [line_frame(80, W, H, 4)]


def f_double(W, H):
    return [line_frame(70, W, H, 9), line_frame(105, W, H, 2)]


def f_grey_double(W, H):
    return [line_frame(70, W, H, 5, GREY), line_frame(95, W, H, 2, GREY)]


def f_band(W, H):
    return [line_frame(60, W, H, 36), line_frame(120, W, H, 2)]


def f_thin_band(W, H):
    return [line_frame(90, W, H, 14)]


def f_corners(W, H):
    s = 230
    items = [line_frame(110, W, H, 2)]
    for mirror, x, y in ((0, 70, 70), (1, W - 70 - s, 70), (2, 70, H - 70 - s),
                         (3, W - 70 - s, H - 70 - s)):
        items.append(pic("roh.png", x, y, s, s, 1, ins=mirror, outs=0, z=2))
    return items


def f_cross_corner(W, H):
    return [line_frame(60, W, H, 18), line_frame(100, W, H, 2),
            pic("kriz_latinsky.png", 140, 140, 90, 130, 1, z=2)]


def f_branch(W, H):
    return [line_frame(70, W, H, 4, GREY), line_frame(90, W, H, 1, GREY),
            pic("jedlova_vetev.png", 120, H - 330, 380, 220, 1, z=2)]


def f_rounded(W, H):
    return [Item("rectangle", 80 + i * 0.8, 80 + i * 0.8, W - 160 - i * 1.6, H - 160 - i * 1.6, 1,
                 color=BLACK, ins=0, outs=70, z=1) for i in range(5)]


def f_ornaments(W, H):
    return [line_frame(60, W, H, 4),
            pic("oddelovac.png", W / 2 - 300, 85, 600, 90, 1, z=2),
            pic("oddelovac.png", W / 2 - 300, H - 175, 600, 90, 1, z=2, ins=2)]


def f_laurel(W, H):
    return [line_frame(70, W, H, 6), line_frame(100, W, H, 2),
            # Below the footer line of the styles.
            pic("vavrinovy_venec.png", W / 2 - 80, H - 240, 160, 88, 1, z=2)]


def f_left_band(W, H):
    return [Item("vline", 60, 60, 70, H - 120, 1, color=BLACK, z=1),
            line_frame(60, W, H, 3)]


def f_black_grey(W, H):
    return [line_frame(60, W, H, 7), line_frame(95, W, H, 4, GREY), line_frame(112, W, H, 1)]


# (name, make, sheet): a frame is drawn for the sheet it names; the landscape
# frames are the same drawings on a landscape sheet.
FRAMES = [(name, make, UPRIGHT) for name, make in [
    ("Rámeček jednoduchý", f_single),
    ("Rámeček dvojitá linka", f_double),
    ("Rámeček šedý dvojitý", f_grey_double),
    ("Rámeček černý pruh", f_band),
    ("Rámeček úzký černý pruh", f_thin_band),
    ("Rámeček s rohovými ornamenty", f_corners),
    ("Rámeček s křížem v rohu", f_cross_corner),
    ("Rámeček s jedlovou větví", f_branch),
    ("Rámeček zaoblený", f_rounded),
    ("Rámeček s ornamenty", f_ornaments),
    ("Rámeček s vavřínem", f_laurel),
    ("Rámeček s levým pruhem", f_left_band),
    ("Rámeček černý se šedou linkou", f_black_grey),
]] + [(name + " na šířku", make, LANDSCAPE) for name, make in [
    ("Rámeček dvojitá linka", f_double),
    ("Rámeček šedý dvojitý", f_grey_double),
    ("Rámeček úzký černý pruh", f_thin_band),
    ("Rámeček s rohovými ornamenty", f_corners),
    ("Rámeček s jedlovou větví", f_branch),
]]


# --- styles -----------------------------------------------------------------

NAME = "%UDAJE.JMENO%"
DATES = "* %UDAJE.NAROZENI.TEXT%     \u2020 %UDAJE.UMRTI.TEXT%"


def text(x, y, w, h, caption, key, layer=2, **kw):
    """A text item shown in the font style `key`; the survivors (layer 4) flow."""
    kw.setdefault("flow", layer == 4)
    return Item("text", x, y, w, h, layer, pri=caption, style=key, **kw)


def portrait_style(W, H, picture=("kriz_latinsky.png", 170, 240), verse_top=True, rules=False,
                   color=BLACK, verse_color=None, photo=False, qr=False):
    """The common upright arrangement, top to bottom: picture, verse (or after
    the name), announcement, title, name, dates, farewell; survivors go to
    layer 4 between the farewell and the closing line."""
    cx = W / 2
    items = []
    y = 250
    if photo:
        items.append(pic("", cx - 160, y, 320, 400, 3, name="foto", outs=0, z=5))
        y += 430
    else:
        name, pw, ph = picture
        items.append(pic(name, cx - pw / 2, y, pw, ph, 3, name="symbol", outs=0, z=5))
        y += ph + 40
    verse = text(cx - 750, y, 1500, 210, "%BASEN.TEXT%", "Basen", name="basen",
                 color=verse_color or color, flow=True)
    if verse_top:
        items.append(verse)
        y += 250
    items.append(text(cx - 800, y, 1600, 220, "%UDAJE.OZNAMENI%", "Oznameni", name="oznameni",
                      color=color, flow=True))
    y += 225
    items.append(text(cx - 400, y, 800, 60, "%UDAJE.TITUL%", "Titul", name="titul", color=color,
                      flow=True))
    y += 60
    # Room for a long name on two lines.
    items.append(text(cx - 850, y, 1700, 210, NAME, "JmenoPrijmeni", name="jmeno", color=color,
                      flow=True))
    y += 215
    items.append(text(cx - 800, y, 1600, 60, DATES, "Dodatek", name="data", color=color,
                      flow=True))
    y += 90
    if rules:
        items.append(Item("hline", cx - 400, y, 800, 3, 2, color=color, z=6, name="linka",
                          flow=True))
        y += 30
    if not verse_top:
        verse.y = y
        items.append(verse)
        y += 240
    items.append(text(cx - 800, y, 1600, 220, "%POHREB.TEXTEM%", "Rozlouceni", name="rozlouceni",
                      color=color, flow=True))
    if rules:
        items.append(Item("hline", cx - 400, H - 440, 800, 3, 2, color=color, z=6,
                          name="linka_zaver", flow=True))
    # The QR code of the ceremony's stream or condolence page sits in the bottom
    # right corner; the closing lines make room for it.
    side = 620 if qr else 800
    items.append(text(cx - side, H - 410, 2 * side, 70, "%ZAVER.DODATEK1%", "ProjevSoustrasti",
                      name="zaver", color=color, flow=True))
    items.append(text(cx - min(side, 700), H - 300, 2 * min(side, 700), 50, "%PRINT.PATA%", "Pata",
                      name="pata", color=color))
    if qr:
        items.append(Item("qrcode", W - 440, H - 480, 200, 200, 2, pri="%POHREB.ODKAZ%",
                          color=color, name="qr_odkaz", z=6))
    return items


def photo_left_style(W, H):
    """The photograph at the top left, the name and dates beside it."""
    return [pic("", 260, 260, 400, 500, 3, name="foto", outs=0, z=5),
            text(720, 280, 1130, 200, "%UDAJE.OZNAMENI%", "Oznameni", align=ALIGN_LEFT,
                 name="oznameni"),
            text(720, 490, 1130, 190, NAME, "JmenoPrijmeni", align=ALIGN_LEFT, name="jmeno"),
            text(720, 690, 1130, 60, DATES, "Dodatek", align=ALIGN_LEFT, name="data"),
            Item("hline", 260, 820, W - 520, 3, 2, color=BLACK, z=6),
            text(300, 870, W - 600, 200, "%BASEN.TEXT%", "Basen", name="basen", flow=True),
            text(300, 1090, W - 600, 220, "%POHREB.TEXTEM%", "Rozlouceni", name="rozlouceni",
                 flow=True),
            text(300, H - 410, W - 600, 70, "%ZAVER.DODATEK1%", "ProjevSoustrasti", name="zaver",
                 flow=True),
            text(350, H - 300, W - 700, 50, "%PRINT.PATA%", "Pata", name="pata")]


def landscape_style(W, H, photo=False, picture=("holubice_s_ratolesti.png", 380, 260),
                    rule=GREY):
    """Landscape: picture (or photograph) and verse on the left, the notice on
    the right; survivors go to layer 4 under the farewell."""
    lx, lw = 230, 900
    rx, rw = 1230, W - 1230 - 230
    items = []
    if photo:
        items.append(pic("", lx + lw / 2 - 220, 260, 440, 550, 3, name="foto", outs=0, z=5))
    else:
        name, pw, ph = picture
        items.append(pic(name, lx + lw / 2 - pw / 2, 330, pw, ph, 3, name="symbol", outs=0, z=5))
    verse_y = 880 if photo else 330 + picture[2] + 90
    items += [
        text(lx, verse_y, lw, 300, "%BASEN.TEXT%", "Basen", name="basen"),
        Item("vline", 1170, 260, 3, H - 520, 2, color=rule, z=6),
        # Clear of ornaments in the frame's corners.
        text(rx + 80, 250, rw - 160, 180, "%UDAJE.OZNAMENI%", "Oznameni", name="oznameni",
             flow=True),
        text(rx + rw / 2 - 300, 435, 600, 60, "%UDAJE.TITUL%", "Titul", name="titul", flow=True),
        text(rx, 500, rw, 150, NAME, "JmenoPrijmeni", name="jmeno", flow=True),
        text(rx, 655, rw, 60, DATES, "Dodatek", name="data", flow=True),
        text(rx, 730, rw, 200, "%POHREB.TEXTEM%", "Rozlouceni", name="rozlouceni", flow=True),
        text(rx, H - 370, rw, 60, "%ZAVER.DODATEK1%", "ProjevSoustrasti", name="zaver",
             flow=True),
        text(lx + 100, H - 300, lw - 100, 50, "%PRINT.PATA%", "Pata", name="pata"),
    ]
    return items


# (name, make, sheet, typography): make(W, H) gives the items of layers 2 and 3.
STYLES = [(name, make, UPRIGHT, fonts) for name, make, fonts in [
    ("Styl klasický s křížem", lambda W, H: portrait_style(W, H), typography()),
    ("Styl klasický s fotografií", lambda W, H: portrait_style(W, H, photo=True, rules=True),
     typography()),
    ("Styl moderní", lambda W, H: portrait_style(W, H, ("kriz_s_paprsky.png", 200, 240),
                                                 rules=True),
     typography(ARIAL, name=28)),
    ("Styl moderní s fotografií vlevo", photo_left_style,
     typography(ARIAL, name=26, notice=12, text=11, closing=10, verse_face=TIMES)),
    ("Styl s veršem pod jménem", lambda W, H: portrait_style(
        W, H, ("holubice_s_ratolesti.png", 300, 210), verse_top=False, rules=True), typography()),
    ("Styl velké jméno", lambda W, H: portrait_style(W, H, ("kriz_trojlisty.png", 150, 210)),
     typography(name=38)),
    ("Styl šedý", lambda W, H: portrait_style(
        W, H, ("ruze.png", 200, 240), color=DARK_GREY, verse_color=GREY), typography()),
    ("Styl s holubicí", lambda W, H: portrait_style(W, H, ("holubice.png", 300, 220)),
     typography()),
    ("Styl se svící", lambda W, H: portrait_style(W, H, ("svice.png", 140, 260)),
     typography(ARIAL, name=28, name_style="")),
    ("Styl se stromem", lambda W, H: portrait_style(
        W, H, ("strom_bez_listi.png", 260, 260), verse_color=DARK_GREY), typography(ARIAL, name=28)),
    ("Styl kompaktní", lambda W, H: portrait_style(W, H, ("kriz_latinsky.png", 120, 170)),
     typography(name=28, notice=12, text=10, closing=10, survivors=11)),
    ("Styl s QR kódem přenosu", lambda W, H: portrait_style(
        W, H, ("svice.png", 140, 260), qr=True), typography()),
    ("Styl slavnostní", lambda W, H: portrait_style(
        W, H, ("tri_svice.png", 320, 230), rules=True, verse_top=False), typography(name=33)),
]] + [(name, make, LANDSCAPE, fonts) for name, make, fonts in [
    ("Styl s holubicí na šířku", lambda W, H: landscape_style(W, H),
     typography(name=29, closing=10)),
    ("Styl s fotografií na šířku", lambda W, H: landscape_style(W, H, photo=True),
     typography(name=29, closing=10)),
    ("Styl s křížem na šířku", lambda W, H: landscape_style(
        W, H, picture=("kriz_latinsky.png", 200, 280), rule=BLACK), typography(name=29, closing=10)),
    ("Styl moderní na šířku", lambda W, H: landscape_style(
        W, H, picture=("kriz_s_paprsky.png", 240, 290)),
     typography(ARIAL, name=27, notice=12, text=11, closing=10, verse_face=TIMES)),
]]


# --- survivors --------------------------------------------------------------

def survivor_lines(first, last):
    return "\n".join("%%POZUST%02d.VZTAH%% %%POZUST%02d.JMENO%%" % (n, n)
                     for n in range(first, last + 1))


def s_layout(W, H):
    """Top, left and width of the survivors area."""
    if W > H:
        return 990, 1230, W - 1230 - 230
    return 1720, 300, W - 600


def s_center(W, H):
    top, x, w = s_layout(W, H)
    return [text(x, top, w, 60, "%POZUST.UVOD%", "JmenemRodiny", layer=4, name="pozustali_uvod"),
            text(x, top + 70, w, 420, survivor_lines(1, 8), "PozustaliJmeno", layer=4,
                 name="pozustali"),
            text(x, top + 520, w, 60, "%POZUS.DOPLNEK%", "PozustaliVztah", layer=4,
                 name="pozustali_doplnek")]


def s_left(W, H):
    top, x, w = s_layout(W, H)
    indent = w * 0.22
    return [text(x + indent, top, w - indent, 60, "%POZUST.UVOD%:", "JmenemRodiny", layer=4,
                 align=ALIGN_LEFT, name="pozustali_uvod"),
            text(x + indent + 60, top + 70, w - indent - 60, 420, survivor_lines(1, 8),
                 "PozustaliJmeno", layer=4, align=ALIGN_LEFT, name="pozustali"),
            text(x + indent + 60, top + 520, w - indent - 60, 60, "%POZUS.DOPLNEK%",
                 "PozustaliVztah", layer=4, align=ALIGN_LEFT, name="pozustali_doplnek")]


def s_columns(W, H):
    top, x, w = s_layout(W, H)
    half = w / 2
    return [text(x, top, w, 60, "%POZUST.UVOD%", "JmenemRodiny", layer=4, name="pozustali_uvod"),
            text(x, top + 70, half - 20, 300, survivor_lines(1, 5), "PozustaliJmeno", layer=4,
                 name="pozustali"),
            text(x + half + 20, top + 70, half - 20, 300, survivor_lines(6, 10), "PozustaliJmeno",
                 layer=4, name="pozustali2"),
            text(x, top + 420, w, 60, "%POZUS.DOPLNEK%", "PozustaliVztah", layer=4,
                 name="pozustali_doplnek")]


def s_table(W, H):
    top, x, w = s_layout(W, H)
    col = w * 0.42
    rel = "\n".join("%%POZUST%02d.VZTAH%%" % n for n in range(1, 9))
    names = "\n".join("%%POZUST%02d.JMENO%%" % n for n in range(1, 9))
    return [text(x, top, w, 60, "%POZUST.UVOD%", "JmenemRodiny", layer=4, name="pozustali_uvod"),
            text(x, top + 70, col, 420, rel, "PozustaliVztah", layer=4, align=ALIGN_RIGHT,
                 name="pozustali_vztahy"),
            text(x + col + 40, top + 70, w - col - 40, 420, names, "PozustaliJmeno", layer=4,
                 align=ALIGN_LEFT, name="pozustali"),
            text(x, top + 520, w, 60, "%POZUS.DOPLNEK%", "PozustaliVztah", layer=4,
                 name="pozustali_doplnek")]


def s_boxed(W, H):
    """The survivors in a thin grey box."""
    top, x, w = s_layout(W, H)
    inner = w - 200
    return [Item("frame", x + 100, top - 30, inner, 640, 4, color=GREY, outs=-2, z=6,
                 name="pozustali_ramecek", flow=True),
            text(x + 130, top, inner - 60, 60, "%POZUST.UVOD%", "JmenemRodiny", layer=4,
                 name="pozustali_uvod"),
            text(x + 130, top + 70, inner - 60, 440, survivor_lines(1, 10), "PozustaliJmeno",
                 layer=4, name="pozustali"),
            text(x + 130, top + 520, inner - 60, 60, "%POZUS.DOPLNEK%", "PozustaliVztah",
                 layer=4, name="pozustali_doplnek")]


def s_ruled(W, H):
    top, x, w = s_layout(W, H)
    return [text(x, top, w, 60, "%POZUST.UVOD%", "JmenemRodiny", layer=4, name="pozustali_uvod"),
            Item("hline", x + w / 2 - 200, top + 70, 400, 2, 4, color=GREY, z=6,
                 name="pozustali_linka", flow=True),
            text(x, top + 95, w, 400, survivor_lines(1, 8), "PozustaliJmeno", layer=4,
                 name="pozustali"),
            text(x, top + 530, w, 60, "%POZUS.DOPLNEK%", "PozustaliVztah", layer=4,
                 name="pozustali_doplnek")]


# (name, make, sheet): a survivors block is made for the sheet it names.
SURVIVORS = [(name, make, UPRIGHT) for name, make in [
    ("Pozůstalí na střed", s_center),
    ("Pozůstalí vlevo s nadpisem", s_left),
    ("Pozůstalí ve dvou sloupcích", s_columns),
    ("Pozůstalí v tabulce vztahů", s_table),
    ("Pozůstalí v rámečku", s_boxed),
    ("Pozůstalí pod linkou", s_ruled),
]] + [(name + " na šířku", make, LANDSCAPE) for name, make in [
    ("Pozůstalí na střed", s_center),
    ("Pozůstalí vlevo s nadpisem", s_left),
    ("Pozůstalí v tabulce vztahů", s_table),
    ("Pozůstalí pod linkou", s_ruled),
]]


def find(table, name):
    """The entry of a design table by its name."""
    for entry in table:
        if entry[0] == name:
            return entry
    raise KeyError(name)
