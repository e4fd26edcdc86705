#!/usr/bin/env python3
"""Checks the translations against the code and against themselves.

  check_translations.py ts LUPDATE SOURCES_LIST TS_FILE...
      lupdate's view of the code, written into a copy of each .ts file, must
      find every text already there and translated: no new, unfinished,
      empty or stale entry. A translation keeps its source's %1 %2 ...
      placeholders, and an access letter where the source has one.
  check_translations.py menus TS_FILE...
      No two items of one menu (the texts of a context that share a
      disambiguation naming a menu, such as tr("&New", "Game menu")) share an
      access letter, in the source or in a translation.
  check_translations.py table README
      The prepared table: every row translated in every language, with the
      English text's placeholders and access letter, and no two items of a
      menu section sharing an access letter in any language.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%(\d+)")


def access_letter(text):
    """The letter after a single '&', lower case; None where there is none."""
    match = re.search(r"&([^&\s])", text.replace("&&", ""))
    return match.group(1).lower() if match else None


def messages(path):
    """(context, source, comment, translation element) of each message."""
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            yield (name, message.findtext("source") or "", message.findtext("comment") or "",
                   message.find("translation"))


def translations_of(translation):
    """The translated texts of an entry: one, or one a plural form."""
    forms = translation.findall("numerusform")
    return [f.text or "" for f in forms] if forms else [translation.text or ""]


def check_ts(lupdate, sources, ts_files):
    faults = []
    for ts in ts_files:
        name = os.path.basename(ts)
        before = {(c, s, m) for c, s, m, _ in messages(ts)}
        with tempfile.TemporaryDirectory() as folder:
            updated = os.path.join(folder, name)
            shutil.copyfile(ts, updated)
            subprocess.run([lupdate, "-no-obsolete", "-locations", "none", "-silent",
                            "@" + sources, "-ts", updated], check=True)
            for context, source, comment, translation in messages(updated):
                key = (context, source, comment)
                where = f"{name}: {context}: \"{source}\""
                if key not in before:
                    faults.append(f"{where} is in the code but not in {name}: run make translations")
                    continue
                kind = translation.get("type", "")
                if kind in ("unfinished", "vanished", "obsolete"):
                    faults.append(f"{where} is {kind}")
                    continue
                wanted = set(PLACEHOLDER.findall(source))
                for text in translations_of(translation):
                    if not text.strip():
                        faults.append(f"{where} has an empty translation")
                    elif set(PLACEHOLDER.findall(text)) != wanted:
                        faults.append(f"{where}: \"{text}\" does not keep its placeholders")
                    elif access_letter(source) and not access_letter(text):
                        faults.append(f"{where}: \"{text}\" has no access letter")
            after = {(c, s, m) for c, s, m, _ in messages(updated)}
        for context, source, _ in sorted(before - after):
            faults.append(f"{name}: {context}: \"{source}\" is no longer in the code: "
                          "run make translations")
    return faults


def clashes(items, where):
    """Faults for a menu's (text) items that share or lack an access letter."""
    faults, seen = [], {}
    for text in items:
        letter = access_letter(text)
        if letter is None:
            faults.append(f"{where}: \"{text}\" has no access letter")
        elif letter in seen:
            faults.append(f"{where}: \"{seen[letter]}\" and \"{text}\" share the letter "
                          f"{letter.upper()}")
        else:
            seen[letter] = text
    return faults


def check_menus(ts_files):
    faults = []
    for ts in ts_files:
        menus = {}
        for context, source, comment, translation in messages(ts):
            if re.search(r"\bmenu\b", comment, re.IGNORECASE):
                menus.setdefault((context, comment), []).append(
                    (source, translations_of(translation)[0]))
        for (context, comment), items in menus.items():
            where = f"{os.path.basename(ts)}: {context}: {comment}"
            faults += clashes([s for s, _ in items], where + " (English)")
            faults += clashes([t for _, t in items], where)
    return faults


def table_sections(path):
    """{section title: [row cells]} of the markdown tables under '## ' titles."""
    sections, title = {}, None
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("#"):
                title = line.lstrip("#").strip()
            elif line.startswith("|") and title:
                cells = [c.strip().strip("`") for c in line.strip().strip("|").split("|")]
                if set("".join(cells)) <= set("-: "):
                    continue
                sections.setdefault(title, []).append(cells)
    return sections


def check_table(path):
    faults = []
    sections = table_sections(path)
    if not sections:
        return [f"{path}: no table found"]
    for title, rows in sections.items():
        head, body = rows[0], rows[1:]
        languages = [i for i, h in enumerate(head) if h in ("English", "German", "French", "Spanish")]
        if len(languages) != 4:
            continue
        english = head.index("English")
        for row in body:
            if len(row) != len(head) or any(not row[i] for i in languages):
                faults.append(f"{title}: the row {row} lacks a language")
                continue
            source = re.sub(r" \(.*\)$", "", row[english])
            for i in languages:
                if set(PLACEHOLDER.findall(row[i])) != set(PLACEHOLDER.findall(source)):
                    faults.append(f"{title} ({head[i]}): \"{row[i]}\" does not keep the "
                                  f"placeholders of \"{source}\"")
                if access_letter(source) and not access_letter(row[i]):
                    faults.append(f"{title} ({head[i]}): \"{row[i]}\" has no access letter")
        if re.search(r"\bmenu\b", title, re.IGNORECASE):
            for i in languages:
                faults += clashes([row[i] for row in body if len(row) > i], f"{title} ({head[i]})")
    return faults


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "ts":
        faults = check_ts(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "menus":
        faults = check_menus(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "table":
        faults = check_table(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
