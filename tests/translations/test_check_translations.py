#!/usr/bin/env python3
"""Runs check_translations.py on a small source and .ts files that each hold
one fault, and on one that holds none: each fault must fail the check."""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

CHECK, LUPDATE = sys.argv[1], sys.argv[2]

SOURCE = """#include <QObject>
class TForm : public QObject {
    Q_OBJECT
    void Build()
    {
        tr("&New", "Game menu");
        tr("E&xit", "Game menu");
        tr("Moved %1 to %2.");
    }
};
"""

GOOD = {("&New", "Game menu"): "&Neu", ("E&xit", "Game menu"): "&Beenden",
        ("Moved %1 to %2.", ""): "%1 nach %2 gezogen."}


def ts(entries, extra=""):
    body = ""
    for (source, comment), translation in entries.items():
        kind = ' type="unfinished"' if translation is None else ""
        body += (f"<message><source>{escape(source)}</source>"
                 + (f"<comment>{comment}</comment>" if comment else "")
                 + f"<translation{kind}>{escape(translation or '')}</translation></message>")
    return ('<?xml version="1.0" encoding="utf-8"?><!DOCTYPE TS><TS version="2.1" language="de">'
            f"<context><name>TForm</name>{body}{extra}</context></TS>")


CASES = {
    "complete": (GOOD, "", 0, 0),
    "a text of the code missing": ({k: v for k, v in GOOD.items() if k[1] != ""}, "", 1, 0),
    "unfinished": ({**GOOD, ("Moved %1 to %2.", ""): None}, "", 1, 0),
    "empty": ({**GOOD, ("Moved %1 to %2.", ""): " "}, "", 1, 0),
    "a placeholder lost": ({**GOOD, ("Moved %1 to %2.", ""): "%1 gezogen."}, "", 1, 0),
    "an access letter lost": ({**GOOD, ("E&xit", "Game menu"): "Beenden"}, "", 1, 1),
    "a stale text": (GOOD, "<message><source>Old</source><translation>Alt</translation></message>",
                     1, 0),
    "a shared letter": ({**GOOD, ("E&xit", "Game menu"): "&Nicht mehr"}, "", 0, 1),
}

failures = 0
with tempfile.TemporaryDirectory() as folder:
    source = os.path.join(folder, "TForm.cpp")
    with open(source, "w") as out:
        out.write(SOURCE)
    listing = os.path.join(folder, "sources.lst")
    with open(listing, "w") as out:
        out.write(source + "\n")
    for name, (entries, extra, ts_fails, menus_fail) in CASES.items():
        path = os.path.join(folder, "pipstack_de.ts")
        with open(path, "w", encoding="utf-8") as out:
            out.write(ts(entries, extra))
        for mode, args, wanted in (("ts", [LUPDATE, listing, path], ts_fails),
                                   ("menus", [path], menus_fail)):
            run = subprocess.run([sys.executable, CHECK, mode] + args, capture_output=True,
                                 text=True)
            # A check that breaks down fails too, but for no fault of the file.
            if run.returncode != wanted or run.stderr:
                failures += 1
                print(f"FAIL {name}, {mode}: exit {run.returncode}, wanted {wanted}\n"
                      f"{run.stdout}{run.stderr}")
            else:
                print(f"PASS {name}, {mode}: {run.stdout.strip() or 'no fault'}")
    table = os.path.join(folder, "README.md")
    for name, title, rows, wanted in (
            ("table complete", "Game menu", ["| &New | &Neu | &Nouvelle | &Nueva |",
                                "| E&xit | &Beenden | &Quitter | &Salir |"], 0),
            ("table letter shared", "Game menu", ["| &New | &Neu | &Nouvelle | &Nueva |",
                                     "| E&xit | &Beenden | &Nous | &Salir |"], 1),
            ("table language missing", "Game menu", ["| &New | &Neu |  | &Nueva |"], 1),
            ("table placeholder lost", "Messages", ["| Step %1. | Schritt. | Coup %1. | Paso %1. |"], 1)):
        with open(table, "w", encoding="utf-8") as out:
            out.write(f"## {title}\n\n| English | German | French | Spanish |\n|---|---|---|---|\n"
                      + "\n".join(rows) + "\n")
        run = subprocess.run([sys.executable, CHECK, "table", table], capture_output=True, text=True)
        if run.returncode != wanted or run.stderr:
            failures += 1
            print(f"FAIL {name}: exit {run.returncode}, wanted {wanted}\n{run.stdout}")
        else:
            print(f"PASS {name}: {run.stdout.strip() or 'no fault'}")
sys.exit(1 if failures else 0)
