#!/usr/bin/env python3
"""Puts non-breaking spaces into the texts of a library file where Czech
typography keeps words on one line:

  - after a one-letter preposition or conjunction (v, k, s, z, o, u, a, i),
  - between a number and its unit or counted word ("85 let", "13:30 hodin",
    "5 %"), also where a placeholder stands for the number (%UDAJE.VEK% let),
  - inside a date ("28. listopadu 2026", "4. 12. 2026"),
  - between a short preposition and the number or time after it ("ve 13:30",
    "od %POHREB.CAS%"),
  - between a title and the name ("%UDAJE.TITUL% %UDAJE.JMENO%", "v. v."),
  - before a dash that joins two parts ("1936 – 2026").

    bind_spaces.py [Library.xml ...]     (default: data/Library.xml)

Only the texts of <t> elements change; the rest of the file is kept byte for
byte. Running it again changes nothing."""
import os
import re
import sys

NBSP = "\u00a0"
MONTHS = ("ledna", "února", "března", "dubna", "května", "června", "července", "srpna",
          "září", "října", "listopadu", "prosince")
# A placeholder that stands for a number or a time.
NUMBER_CODE = r"%[A-Z0-9.]*(?:VEK|NEDOZITY|CAS|CASDO|HODINA|ROK)%"
NUMBER = r"(?:\d+(?:[.:,]\d+)*|" + NUMBER_CODE + r")"
# The word after a number, unless it begins the next part of the sentence.
WORD_START = (r"(?!(?:do|od|až|na|za|po|ve?|ke?|se?|ze?|[aiou]|či|nebo)\b)"
              r"(?=[^\W\d_]|%)")

RULES = [
    # One-letter preposition or conjunction, as a word of its own.
    (re.compile(r"(?<![\w.%])([vkszouaiVKSZOUAI]) "), r"\1" + NBSP),
    # A day and its month, a month and its year.
    (re.compile(r"(\b\d{1,2}\.) (?=(?:%s)\b|\d)" % "|".join(MONTHS)), r"\1" + NBSP),
    (re.compile(r"\b(%s) (?=\d{4}\b)" % "|".join(MONTHS)), r"\1" + NBSP),
    # A number and what it counts.
    (re.compile(r"(%s) %s" % (NUMBER, WORD_START)), r"\1" + NBSP),
    (re.compile(r"(\d) %"), r"\1" + NBSP + "%"),
    # A short preposition before a number or a time.
    (re.compile(r"\b([Vv]e|[Oo]d|[Dd]o|[Pp]o|[Kk]e|[Zz]e) (?=%s)" % NUMBER), r"\1" + NBSP),
    # A title and the name; an abbreviation of two letters ("v. v.").
    (re.compile(r"(%UDAJE\.TITUL%) "), r"\1" + NBSP),
    (re.compile(r"\b([a-zA-Z]\.) (?=[a-zA-Z]\.)"), r"\1" + NBSP),
    # A dash never starts a line.
    (re.compile(r" (?=[\u2013\u2014] )"), NBSP),
]

TEXT = re.compile(r"(<t(?:\s[^>]*)?>)(.*?)(</t>)", re.S)


def bind(text):
    # Twice: a bound space can expose the next match ("a v lese").
    for _ in range(2):
        for pattern, replacement in RULES:
            text = pattern.sub(replacement, text)
    return text


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    files = sys.argv[1:] or [os.path.join(here, "..", "..", "data", "Library.xml")]
    for path in files:
        with open(path, encoding="utf-8", newline="") as f:
            source = f.read()
        result = TEXT.sub(lambda m: m.group(1) + bind(m.group(2)) + m.group(3), source)
        changed = sum(a != b for a, b in zip(source, result))
        if result != source:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(result)
        print("%s: %d spaces bound" % (os.path.relpath(path), changed))


if __name__ == "__main__":
    main()
