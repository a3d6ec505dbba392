"""The sample notices ("Vzory"): a frame, a style and a survivors block of one
sheet, bound to the value fields, with the data of one deceased person stored
as the values of those fields."""
import datetime

MONTHS = ["ledna", "února", "března", "dubna", "května", "června", "července", "srpna",
          "září", "října", "listopadu", "prosince"]
WEEKDAYS = ["v pondělí", "v úterý", "ve středu", "ve čtvrtek", "v pátek", "v sobotu", "v neděli"]


def date_text(d):
    return "%d.\u00a0%s %d" % (d.day, MONTHS[d.month - 1], d.year)


def age(born, died):
    return died.year - born.year - ((died.month, died.day) < (born.month, born.day))


# One record per sample:
# file, frame, style, survivors (designs of one sheet, by name),
# man?, photo?, name, born, died, funeral (date, hour), verse, announcement,
# farewell place, survivors [(relation, name)], heading, addition, closing.
SAMPLES = [
    dict(file="vzor01", frame="Rámeček dvojitá linka", style="Styl velké jméno",
         surv="Pozůstalí na střed", man=True, photo=False, name="Josef Dvořák",
         born=(1936, 3, 12), died=(2026, 11, 28), funeral=((2026, 12, 4), "13:00"),
         verse="Odešel jsi tiše, jak jsi žil,\nsvou lásku a dobrotu jsi nám tu zanechal.",
         opening="S bolestí v srdci oznamujeme všem příbuzným, přátelům a známým,",
         place="v obřadní síni krematoria v Brně",
         survivors=[("manželka", "Marie"), ("syn", "Petr s rodinou"),
                    ("dcera", "Jana s rodinou"), ("vnoučata", "Tomáš, Eliška a Štěpán"),
                    ("bratr", "Jiří s manželkou")],
         heading="V tichém zármutku", addition="a ostatní příbuzní, přátelé a sousedé",
         closing="Děkujeme všem, kdo jej doprovodí na jeho poslední cestě.",
         footer="Pohřební služba Klid, Husova 12, Brno"),
    dict(file="vzor02", frame="Rámeček černý pruh", style="Styl klasický s křížem",
         surv="Pozůstalí vlevo s nadpisem", man=False, photo=False, name="Marie Svobodová",
         born=(1941, 7, 2), died=(2026, 12, 3), funeral=((2026, 12, 10), "10:00"),
         verse="Kdo v srdci žije, neumírá.",
         opening="S hlubokým zármutkem oznamujeme všem příbuzným, přátelům a známým,",
         place="ve farním kostele sv. Jakuba v Jihlavě",
         survivors=[("syn", "Pavel s manželkou Hanou"), ("dcera", "Věra s manželem Karlem"),
                    ("vnuci", "Martin, Lukáš a Ondřej"), ("vnučka", "Petra s rodinou"),
                    ("sestra", "Anna"), ("švagrová", "Ludmila")],
         heading="Zarmoucená rodina", addition="a ostatní příbuzní a přátelé",
         closing="Po mši svaté bude uložena do rodinného hrobu na místním hřbitově.",
         footer=""),
    dict(file="vzor03", frame="Rámeček s rohovými ornamenty", style="Styl moderní",
         surv="Pozůstalí v tabulce vztahů", man=True, photo=False, name="Ing. Jan Novotný",
         born=(1952, 1, 23), died=(2026, 12, 1), funeral=((2026, 12, 9), "14:00"),
         verse="Tvá práce a láska zůstanou s námi,\nv našich srdcích žiješ dál.",
         opening="Se smutkem v duši oznamujeme všem, kdo jej znali,",
         place="ve smuteční síni krematoria v Olomouci",
         survivors=[("manželka", "Helena"), ("synové", "Tomáš a Michal s rodinami"),
                    ("vnoučata", "Adéla, Jakub a Vojtěch"), ("sestra", "Zdeňka s rodinou"),
                    ("spolupracovníci", "z projekční kanceláře")],
         heading="S láskou vzpomínají", addition="a všichni, kdo ho měli rádi",
         closing="Místo květinových darů prosíme o příspěvek na hospicovou péči.",
         footer="Pohřební služba Pokoj, Dlouhá 8, Olomouc"),
    dict(file="vzor04", frame="Rámeček šedý dvojitý", style="Styl moderní s fotografií vlevo",
         surv="Pozůstalí na střed", man=False, photo=True, name="Anna Procházková",
         born=(1948, 10, 15), died=(2026, 11, 30), funeral=((2026, 12, 7), "11:00"),
         verse="Utichlo srdce, které nás milovalo,\nzůstala vzpomínka, která nás hřeje.",
         opening="S bolestí v srdci oznamujeme,",
         place="v obřadní síni krematoria v Plzni",
         survivors=[("manžel", "Stanislav"), ("dcera", "Lenka s manželem Romanem"),
                    ("syn", "David s přítelkyní Klárou"), ("vnučky", "Nela a Barbora"),
                    ("bratr", "Miloš s rodinou")],
         heading="Tiše vzpomínají", addition="a ostatní příbuzní",
         closing="Děkujeme za projevy soustrasti i za tichou vzpomínku.",
         footer=""),
    dict(file="vzor05", frame="Rámeček dvojitá linka na šířku", style="Styl s fotografií na šířku",
         surv="Pozůstalí na střed na šířku",
         man=True, photo=True, name="Karel Černý", born=(1944, 5, 8), died=(2026, 12, 2),
         funeral=((2026, 12, 11), "13:30"),
         verse="Život je jen chvíle,\nvzpomínka zůstává navždy.",
         opening="Oznamujeme všem příbuzným, přátelům a známým smutnou zprávu,",
         place="ve smuteční síni na hřbitově v Kolíně",
         survivors=[("manželka", "Jaroslava"), ("syn", "Roman s rodinou"),
                    ("dcera", "Irena s rodinou"), ("vnoučata", "Filip, Tereza a Matěj")],
         heading="Zarmoucená rodina", addition="a ostatní příbuzní a přátelé",
         closing="Prosíme o tichou vzpomínku.", footer=""),
    dict(file="vzor06", frame="Rámeček úzký černý pruh na šířku", style="Styl s křížem na šířku",
         surv="Pozůstalí vlevo s nadpisem na šířku", man=False, photo=False, name="Ludmila Veselá",
         born=(1938, 2, 19), died=(2026, 11, 27), funeral=((2026, 12, 5), "10:30"),
         verse="Odešla jsi, kde není bolest,\nnaše láska jde s tebou.",
         left="opustila naše milovaná maminka, babička a prababička",
         opening="V tichém zármutku sdělujeme,",
         place="v kostele Nanebevzetí Panny Marie v Písku",
         survivors=[("dcera", "Jitka s manželem"), ("syn", "Jaromír s rodinou"),
                    ("vnoučata", "Kristýna, Ondřej a Aneta"), ("pravnuk", "Matyáš")],
         heading="S láskou vzpomínají", addition="a celá rodina",
         closing="Zádušní mše svatá bude sloužena za zesnulou.", footer=""),
    dict(file="vzor07", frame="Rámeček s jedlovou větví", style="Styl se svící",
         surv="Pozůstalí v rámečku", man=True, photo=False, name="František Kučera",
         born=(1939, 11, 4), died=(2026, 12, 5), funeral=((2026, 12, 12), "11:00"),
         verse="Dohořela svíce tvého života,\nvzpomínka na tebe v nás hoří dál.",
         opening="S hlubokým zármutkem oznamujeme všem příbuzným, přátelům a známým,",
         place="v obřadní síni obecního úřadu v Rudolfově",
         survivors=[("manželka", "Božena"), ("syn", "Václav s manželkou Ivanou"),
                    ("syn", "Jiří s manželkou Marcelou"), ("dcera", "Alena s manželem Petrem"),
                    ("vnoučata", "Pavla, Michaela, Jan a Daniel"),
                    ("pravnoučata", "Viktorie a Šimon"), ("sestra", "Marta"),
                    ("švagr", "Zdeněk s rodinou")],
         heading="Zarmoucení pozůstalí", addition="a ostatní příbuzní, přátelé a sousedé",
         closing="Děkujeme všem, kdo na něho zavzpomínají.",
         footer="Pohřební služba Vzpomínka, České Budějovice"),
    dict(file="vzor08", frame="Rámeček s vavřínem", style="Styl s veršem pod jménem",
         surv="Pozůstalí pod linkou", man=False, photo=False, name="Jarmila Horáková",
         born=(1950, 4, 27), died=(2026, 12, 4), funeral=((2026, 12, 11), "14:30"),
         verse="Celý život jsi rozdávala lásku,\nteď odpočívej v pokoji.",
         opening="Se smutkem v duši oznamujeme všem, kdo ji znali,",
         place="ve smuteční síni krematoria v Hradci Králové",
         survivors=[("manžel", "Oldřich"), ("dcery", "Simona a Gabriela s rodinami"),
                    ("vnoučata", "Eliška, Karolína a Jonáš"), ("bratr", "Luděk s rodinou")],
         heading="V hlubokém zármutku", addition="a ostatní příbuzní a přátelé",
         closing="Prosíme, abyste se zdrželi osobních projevů soustrasti.", footer=""),
    dict(file="vzor09", frame="Rámeček jednoduchý", style="Styl klasický s fotografií",
         surv="Pozůstalí ve dvou sloupcích", man=True, photo=True, name="Miroslav Pokorný",
         born=(1958, 8, 30), died=(2026, 12, 6), funeral=((2026, 12, 14), "12:00"),
         verse="Nezemřel jsi, jen jsi odešel napřed.",
         left="opustil náš milovaný manžel, tatínek, syn a bratr",
         opening="S bolestí v srdci oznamujeme,",
         place="v obřadní síni krematoria v Ostravě",
         survivors=[("manželka", "Dana"), ("syn", "Adam"), ("dcera", "Lucie"),
                    ("maminka", "Věra"), ("bratr", "Radek s rodinou"),
                    ("tchyně", "Jana"), ("švagr", "Libor s rodinou"), ("neteř", "Sabina"),
                    ("kmotřenec", "Tadeáš"), ("teta", "Olga")],
         heading="Zarmoucená rodina", addition="a přátelé z hasičského sboru",
         closing="Za projevy soustrasti děkujeme.", footer=""),
    dict(file="vzor10", frame="Rámeček šedý dvojitý na šířku", style="Styl s fotografií na šířku",
         surv="Pozůstalí v tabulce vztahů na šířku",
         man=False, photo=True, name="Věra Marková", born=(1955, 6, 11), died=(2026, 12, 7),
         funeral=((2026, 12, 15), "10:00"),
         verse="Tvé dobré srdce přestalo bít,\nvzpomínky na tebe zůstanou žít.",
         opening="S hlubokým zármutkem oznamujeme všem příbuzným, přátelům a známým,",
         place="ve smuteční síni na ústředním hřbitově ve Zlíně",
         survivors=[("manžel", "Vladimír"), ("syn", "Ondřej s manželkou"),
                    ("dcera", "Hana s rodinou"), ("vnoučata", "Sofie a Antonín")],
         heading="S láskou vzpomínají", addition="a ostatní příbuzní",
         closing="Děkujeme za tichou vzpomínku.", footer=""),
    dict(file="vzor11", frame="Rámeček s levým pruhem", style="Styl slavnostní",
         surv="Pozůstalí na střed", man=True, photo=False, name="Václav Beneš",
         born=(1933, 9, 9), died=(2026, 12, 8), funeral=((2026, 12, 16), "13:00"),
         verse="Práce byla jeho životem,\nrodina jeho největší radostí.",
         opening="Oznamujeme všem příbuzným, přátelům a známým smutnou zprávu,",
         place="ve smuteční síni krematoria v Pardubicích",
         survivors=[("dcera", "Eva s manželem Josefem"), ("syn", "Milan s rodinou"),
                    ("vnoučata", "Kateřina, Vojtěch a Marek"), ("pravnučka", "Rozálie")],
         heading="V hlubokém zármutku", addition="a všichni, kdo ho měli rádi",
         closing="Toto oznámení nahrazuje osobní sdělení.", footer=""),
    dict(file="vzor12", frame="Rámeček černý se šedou linkou", style="Styl šedý",
         surv="Pozůstalí vlevo s nadpisem", man=False, photo=False, name="Božena Fialová",
         born=(1946, 1, 5), died=(2026, 12, 6), funeral=((2026, 12, 13), "11:30"),
         verse="Byla jsi dobrá jako chléb\na tichá jako podvečer.",
         opening="S bolestí v srdci oznamujeme všem příbuzným, přátelům a známým,",
         place="v kapli na místním hřbitově v Třebíči",
         survivors=[("manžel", "Antonín"), ("syn", "Luboš s manželkou Šárkou"),
                    ("vnuk", "Dominik"), ("sestry", "Jiřina a Milada s rodinami")],
         heading="Tiše vzpomínají", addition="a ostatní příbuzní a sousedé",
         closing="Prosíme o tichou vzpomínku.", footer=""),
    dict(file="vzor13", frame="Rámeček s rohovými ornamenty na šířku",
         style="Styl moderní na šířku", surv="Pozůstalí pod linkou na šířku", man=True, photo=False,
         name="Zdeněk Havlíček", born=(1949, 3, 21), died=(2026, 12, 2),
         funeral=((2026, 12, 10), "14:00"),
         verse="Kdo žije v srdcích těch, které opustil,\nten neodešel.",
         opening="S hlubokým zármutkem oznamujeme všem příbuzným, přátelům a známým,",
         place="v obřadní síni krematoria v Liberci",
         survivors=[("manželka", "Alena"), ("syn", "Jakub s rodinou"),
                    ("dcera", "Markéta s manželem Tomášem"), ("vnoučata", "Ema, Vít a Julie"),
                    ("bratr", "Oldřich s rodinou")],
         heading="Zarmoucená rodina", addition="a ostatní příbuzní, přátelé a kolegové",
         closing="Děkujeme za projevy soustrasti.",
         footer="Pohřební služba Ticho, Palackého 5, Liberec"),
    dict(file="vzor14", frame="Rámeček s jedlovou větví na šířku",
         style="Styl s holubicí na šířku", surv="Pozůstalí na střed na šířku", man=False,
         photo=False, name="Eva Kopecká", born=(1943, 8, 14), died=(2026, 12, 4),
         funeral=((2026, 12, 12), "10:00"),
         verse="Tiše a skromně jsi žila,\nmnoho lásky jsi nám dala.",
         opening="Se smutkem v srdci oznamujeme,",
         place="v kostele sv. Mikuláše ve Znojmě",
         survivors=[("dcera", "Renata s manželem"), ("syn", "Pavel s rodinou"),
                    ("vnoučata", "Adam, Klára a Barbora"), ("sestra", "Věra")],
         heading="S láskou vzpomínají", addition="a ostatní příbuzní a sousedé",
         closing="Prosíme o tichou vzpomínku.", footer=""),
]


def values(s):
    """The text of every code the designs use, for one sample."""
    born = datetime.date(*s["born"])
    died = datetime.date(*s["died"])
    fday, fhour = s["funeral"]
    fdate = datetime.date(*fday)
    man = s["man"]
    years = age(born, died)
    left = "opustil náš milovaný manžel, tatínek, dědeček a bratr" if man else \
        "opustila naše milovaná manželka, maminka, babička a sestra"
    if not man and s["survivors"][0][0] != "manžel":
        left = "opustila naše milovaná maminka, babička a sestra"
    if man and s["survivors"][0][0] != "manželka":
        left = "opustil náš milovaný tatínek, dědeček a pradědeček"
    left = s.get("left", left)
    announce = "%s že nás dne %s ve věku %d let navždy %s" % (
        s["opening"], date_text(died), years, left)
    whom = "zesnulým" if man else "zesnulou"
    hour = fhour.replace(":", ".")
    farewell = "Poslední rozloučení se %s se uskuteční %s %s od %s hodin %s." % (
        whom, WEEKDAYS[fdate.weekday()], date_text(fdate), hour, s["place"])
    v = {
        "UDAJE.TITUL": "pan" if man else "paní",
        "UDAJE.JMENO": s["name"],
        "UDAJE.NAROZENI": born.strftime("%d.%m.%Y"),
        "UDAJE.UMRTI": died.strftime("%d.%m.%Y"),
        # The age the program computes from the dates, stored as it stores it.
        "UDAJE.VEK": str(years),
        "UDAJE.OZNAMENI": announce,
        "BASEN.TEXT": s["verse"],
        "POHREB.TEXTEM": farewell,
        "ZAVER.DODATEK1": s["closing"],
        "PRINT.PATA": s["footer"],
        "POZUST.UVOD": s["heading"],
        "POZUS.DOPLNEK": s["addition"],
    }
    for n, (rel, who) in enumerate(s["survivors"], start=1):
        v["POZUST%02d.VZTAH" % n] = rel
        v["POZUST%02d.JMENO" % n] = who
    return {code: text for code, text in v.items() if text}


# The value fields that hold these codes (their component names are the keys
# of the stored values).
FIELD_NAMES = {
    "UDAJE.TITUL": "eTitul", "UDAJE.JMENO": "eJmeno", "UDAJE.NAROZENI": "eDatNarozeni",
    "UDAJE.UMRTI": "eDatUmrti", "UDAJE.VEK": "eVek", "UDAJE.OZNAMENI": "eOznameni",
    "BASEN.TEXT": "eBasen",
    "POHREB.TEXTEM": "ePohrebText", "ZAVER.DODATEK1": "eZaverDodatek1",
    "PRINT.PATA": "ePataStranky", "POZUST.UVOD": "ePozusUvod", "POZUS.DOPLNEK": "ePozusDoplnek",
}
for _n in range(1, 11):
    _d = str(_n) if _n < 10 else "A"
    FIELD_NAMES["POZUST%02d.JMENO" % _n] = "ePoz%sJmeno" % _d
    FIELD_NAMES["POZUST%02d.VZTAH" % _n] = "ePoz%sVztah" % _d


def words(v):
    """The texts as the sheet shows them: dates in words."""
    w = dict(v)
    for code in ("UDAJE.NAROZENI", "UDAJE.UMRTI"):
        w[code + ".TEXT"] = date_text(datetime.datetime.strptime(v[code], "%d.%m.%Y").date())
    # The survivors in two columns, the first half (rounded up) on the left.
    rows = []
    for n in range(1, 11):
        row = " ".join(v.get("POZUST%02d.%s" % (n, part), "").strip()
                       for part in ("VZTAH", "JMENO")).strip()
        if row:
            rows.append(row)
    left = (len(rows) + 1) // 2
    w["POZUST.SLOUPEC1"] = "\n".join(rows[:left])
    w["POZUST.SLOUPEC2"] = "\n".join(rows[left:])
    return w
